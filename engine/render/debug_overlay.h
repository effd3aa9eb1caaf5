#pragma once
// The debug overlay (F3 in the window): frame time and counters such as objects, pooled
// objects and contacts, drawn in the top-left corner above everything.
#include <functional>
#include <string>
#include <vector>

#include "engine/system.h"

namespace engine {

class DebugOverlay : public System {
public:
    explicit DebugOverlay(Engine& engine);
    ~DebugOverlay() override;

    void toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }

    // A named count shown on its own line, read each time the overlay is drawn.
    void addCounter(std::string name, std::function<long long()> value);

    // The text the overlay shows now, one entry per line.
    std::vector<std::string> lines() const;

    void endFrame(Engine& engine) override;

private:
    Engine& engine_;
    bool visible_ = false;
    int overlayId_ = 0;
    double averageFrame_ = 0;  // seconds, smoothed over recent frames
    double worstFrame_ = 0;
    std::vector<std::pair<std::string, std::function<long long()>>> counters_;
};

}  // namespace engine

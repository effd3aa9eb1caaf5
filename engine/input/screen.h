#pragma once
// The screen the game is shown on: its size in pixels. Headless runs and tests use a phone's
// 1080 × 1920 unless they set another; the window sets its drawable size each frame.
#include "engine/scene/event.h"

namespace engine {

class Screen {
public:
    static constexpr int kHeadlessWidth = 1080;
    static constexpr int kHeadlessHeight = 1920;

    int width() const { return width_; }
    int height() const { return height_; }
    float aspect() const { return height_ > 0 ? float(width_) / float(height_) : 1.0f; }
    // Sizes below one pixel are taken as one, so no division by the size can fail.
    void setSize(int width, int height);

    // Raised by setSize when the size changes (sprites are rasterised again for it).
    Event<> onResize;

private:
    int width_ = kHeadlessWidth;
    int height_ = kHeadlessHeight;
};

// The running engine's screen.
Screen& screen();

}  // namespace engine

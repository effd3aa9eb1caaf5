#pragma once
// Draws the frame: the main camera's background, then every enabled drawable of active
// objects in sorting order, then overlays (the debug overlay). While the scene has no camera
// (during a load) the background is black and only drawables laid out on the screen are
// drawn. Headless runs attach no canvas and draw nothing.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/drawable.h"
#include "engine/scene/handle.h"
#include "engine/system.h"

namespace engine {

class Canvas;
class Drawable;

class Renderer : public System {
public:
    explicit Renderer(Engine& engine) : engine_(engine) {}

    void attach(Canvas* canvas) { canvas_ = canvas; }
    Canvas* canvas() const { return canvas_; }

    void draw(Engine& engine) override;
    // Draws one frame onto `canvas` now (screenshots, tests).
    void drawTo(Canvas& canvas);

    // Drawn after the scene, in the order added; removed with the returned id.
    using Overlay = std::function<void(Canvas&)>;
    int addOverlay(Overlay overlay);
    void removeOverlay(int id);

    // Joining and leaving take constant time: pooled objects come and go every frame.
    void add(Drawable& d);
    void remove(Drawable& d);
    std::size_t drawableCount() const { return drawables_.size(); }

private:
    struct Sorted {
        DrawOrderKey key;
        Drawable* drawable;
    };
    Engine& engine_;
    Canvas* canvas_ = nullptr;
    // Live drawables in no order; each knows its slot. Only live (between onEnable and
    // onDisable) drawables are here, so the pointers never dangle.
    std::vector<Drawable*> drawables_;
    std::vector<Sorted> order_;  // the frame's draw order, kept to reuse its storage
    // Shared, so the frame's snapshot (an overlay may add or remove overlays) copies no
    // functions and allocates nothing.
    std::vector<std::pair<int, std::shared_ptr<const Overlay>>> overlays_;
    std::vector<std::pair<int, std::shared_ptr<const Overlay>>> overlaysDrawn_;
    int nextOverlay_ = 1;
};

}  // namespace engine

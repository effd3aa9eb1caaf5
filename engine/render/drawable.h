#pragma once
// A component that draws: sprites, trails, lines and the interface. Drawables are drawn by
// sorting layer, then order in layer, then creation order (object id, then component order).
#include <compare>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/creation_order.h"
#include "engine/scene/settings.h"

namespace engine {

class Canvas;
class Camera;

// Sorting layers from back to front. Interface elements draw on UI, above the world.
enum class SortingLayer { Background = 0, Default = 1, Game = 2, UI = 3 };

// How a drawable sees the frame it is drawn in. Only drawables that need no camera are drawn
// while the scene has none, with a null camera.
struct DrawContext {
    Canvas& canvas;
    const Camera* camera;
    float pixelsPerUnit;  // screen pixels per world unit
    Vec2 toPixels(Vec3 world) const;
};

class Drawable : public Component {
public:
    SortingLayer sortingLayer = SortingLayer::Default;
    int sortingOrder = 0;

    // Every drawable's layer and order, taken over by each kind with `inherit<Drawable>()`.
    static void describe(Settings<Drawable>& s);

    virtual void draw(DrawContext& context) = 0;
    // Drawn in the world through the main camera; false for what is laid out on the screen.
    virtual bool needsCamera() const { return true; }

protected:
    // Drawables are listed with the renderer while active and enabled.
    void onEnable() override;
    void onDisable() override;

private:
    friend class Renderer;
    static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
    std::size_t rendererSlot_ = kNotListed;  // this drawable's place in the renderer's list
};

// Where something comes in the draw order: later keys are drawn on top, and the topmost
// button under a finger takes the touch.
struct DrawOrderKey {
    SortingLayer layer = SortingLayer::Background;
    int orderInLayer = 0;
    CreationOrder creation;
    friend auto operator<=>(const DrawOrderKey&, const DrawOrderKey&) = default;
};
DrawOrderKey drawOrderKey(const Drawable& d);

}  // namespace engine

ENGINE_ENUM_NAMES(engine::SortingLayer, {"Background", engine::SortingLayer::Background},
                  {"Default", engine::SortingLayer::Default}, {"Game", engine::SortingLayer::Game},
                  {"UI", engine::SortingLayer::UI});

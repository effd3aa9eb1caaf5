#pragma once
// A component that draws: sprites, trails, lines and the interface. Drawables are drawn by
// sorting layer, then order in layer, then creation order (object id, then component order).
#include <string>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas;
class Camera;

// Sorting layers from back to front. Interface elements draw on "UI", above the world.
enum class SortingLayer { Background = 0, Default = 1, Game = 2, UI = 3 };
// The layer of a name; unknown names are "Default".
SortingLayer sortingLayerOf(std::string_view name);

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
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    SortingLayer sortingLayer() const { return sortingLayerOf(sortingLayerName); }
    virtual void draw(DrawContext& context) = 0;
    // Drawn in the world through the main camera; false for what is laid out on the screen.
    virtual bool needsCamera() const { return true; }

protected:
    // Drawables are listed with the renderer while active and enabled.
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

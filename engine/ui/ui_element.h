#pragma once
// The base of the interface widgets (texts, images): a rectangle of `size` units centred on its
// object and scaled by the object's world scale, drawn on the "UI" layer. Widgets are scene
// objects like any other so that menus can move them.
//
// A widget's units are those of its space. World widgets are in world units, seen through the
// main camera, and draw nothing while the scene has none. Screen widgets are in canvas pixels
// from the screen's centre, whatever the camera (or none): screens laid over any scene, such
// as the games service's.
//
// The interface is laid out on a canvas 1920 canvas pixels high over the view's height (1080
// wide on a 9:16 screen): one canvas pixel is screen height / 1920 screen pixels whatever the
// camera's size, and font sizes are canvas pixels. Rectangles stay axis-aligned: the object's
// rotation turns an image's picture (texts stay level) but not the rectangle that taps are
// tested against.
#include <optional>

#include "engine/core/math.h"
#include "engine/render/drawable.h"
#include "engine/scene/settings.h"

namespace engine {

enum class UiSpace { World, Screen };

}  // namespace engine

ENGINE_ENUM_NAMES(engine::UiSpace, {"World", engine::UiSpace::World},
                  {"Screen", engine::UiSpace::Screen});

namespace engine {

class Camera;

constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;

// Canvas pixels per world unit under a camera: 1920 / (2 × its size).
float canvasPixelsPerUnit(const Camera& camera);

// Component-wise product, as tints and material colours combine.
constexpr Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A rectangle in screen pixels, origin at the bottom-left, y up.
struct ScreenRect {
    Vec2 min, max;
    Vec2 centre() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    // Edges count as inside.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// How a space's units map to screen pixels this frame.
struct UiView {
    Vec2 centre;          // the space's point at the screen's centre
    Vec2 screenCentre;    // screen pixels
    float pixelsPerUnit;  // screen pixels per unit
    float canvasPerUnit;  // canvas pixels per unit
    Vec2 toPixels(Vec3 p) const { return screenCentre + (p.xy() - centre) * pixelsPerUnit; }
};
// The view of a space under a camera; none for the world without a camera.
std::optional<UiView> uiView(UiSpace space, const Camera* camera);

class UIElement : public Drawable {
public:
    Vec2 size;  // world units at scale 1; zero draws nothing
    // Takes taps over it away from the buttons drawn below (dimmers, the loading overlay).
    bool blocksTouches = false;
    UiSpace space = UiSpace::World;

    UIElement() { sortingLayer = SortingLayer::UI; }

    static void describe(Settings<UIElement>& s) {
        s.inherit<Drawable>()
            .field("size", &UIElement::size)
            .range(0, 100000)
            .field("blocksTouches", &UIElement::blocksTouches)
            .field("space", &UIElement::space);
    }

    // The rectangle's size in its space's units with the object's world scale (never negative).
    Vec2 worldSize() const;
    std::optional<UiView> view(const Camera* camera) const { return uiView(space, camera); }
    // None for a world widget without a camera.
    std::optional<ScreenRect> rectPixels(const Camera* camera) const;
    ScreenRect rectPixels(const Camera& camera) const { return *rectPixels(&camera); }
    // Whether the point (screen pixels) is inside the rectangle under the main camera.
    bool containsScreenPoint(Vec2 pixels) const;

    bool needsCamera() const override { return space == UiSpace::World; }

protected:
    // How a held button changes the drawing: its object and everything under it are scaled
    // about the button's centre; the widgets on the button's own object are also tinted.
    struct Look {
        Vec2 pivot;
        float scale = 1;
        Color tint = Color::white();
        Vec2 apply(Vec2 pixels) const { return pivot + (pixels - pivot) * scale; }
    };
    Look look(const DrawContext& context) const;
};

}  // namespace engine

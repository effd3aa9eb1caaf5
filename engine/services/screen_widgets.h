#pragma once
// The widgets of the screens the engine lays over any scene (the games service's screens, the
// house adverts): objects under one root kept across loads, placed from rectangles in screen
// pixels, lying in screen space (canvas pixels from the screen's centre) on the interface
// layer at one order.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace engine {

// The colours every overlay screen shares: a dark panel over the dimmed scene, bright texts and
// plain grey buttons. Each service keeps its own dimmer, faint text and accents.
inline constexpr Color kPanelColor{0.12f, 0.13f, 0.17f, 0.97f};
inline constexpr Color kBrightColor{1, 1, 1, 1};
inline constexpr Color kButtonColor{0.3f, 0.32f, 0.38f, 1};

// Closes a screen: gone from the drawing and the taps now, freed at the end of the frame.
inline void dismiss(Ref<SceneObject>& root) {
    if (SceneObject* o = root.get()) {
        o->setActive(false);
        o->engine().destroy(*o);
    }
    root = {};
}

// Calls `tick` once a frame from an object kept across loads, so that a service's timing (an
// advert's countdown, a notice's time on screen) goes on in any scene. The owner clears `tick`,
// or makes it check that the owner is still there, when it may go first.
class FrameTicker : public Component {
public:
    static constexpr std::string_view kTypeName = "FrameTicker";
    std::function<void()> tick;

protected:
    void onFrame() override {
        if (tick) tick();
    }
};

// A rectangle of the given size centred at a point.
inline ScreenRect around(Vec2 centre, Vec2 size) {
    return {centre - size * 0.5f, centre + size * 0.5f};
}

class ScreenWidgets {
public:
    ScreenWidgets(Vec2 screen, int order, std::string name)
        : screen_(screen),
          k_(kCanvasHeight / std::max(screen.y, 1.0f)),
          order_(order),
          root_(createObject(std::move(name))) {
        keepAcrossLoads(root_);
    }
    SceneObject& root() { return root_; }
    // Canvas pixels per screen pixel.
    float k() const { return k_; }
    float canvasUnit(float screenUnit) const { return screenUnit * k_; }

    // An object centred on the rectangle, under `parent` (the root when none).
    SceneObject& place(std::string name, const ScreenRect& r, SceneObject* parent = nullptr) {
        SceneObject& o = createObject(std::move(name));
        Vec2 at = (r.centre() - screen_ * 0.5f) * k_;
        o.placement().setPosition({at.x, at.y, 0});
        o.setParent(parent ? parent : &root_, true);
        return o;
    }
    UIImage& fill(SceneObject& o, const ScreenRect& r, Color color) {
        UIImage& image = o.addComponent<UIImage>();
        lay(image, r);
        image.color = color;
        return image;
    }
    // Text at `size` canvas pixels or smaller to fit the box; one line unless `wrap`.
    UIText& text(SceneObject& o, const ScreenRect& r, std::string value, FontStyle style, int size,
                 TextAlignment alignment, Color color, bool wrap = false) {
        UIText& t = o.addComponent<UIText>();
        lay(t, r);
        t.text = std::move(value);
        t.fontStyle = style;
        t.fontSize = size;
        t.bestFit = true;
        t.minSize = 1;
        t.maxSize = size;
        t.wrap = wrap;
        t.alignment = alignment;
        t.color = color;
        t.shadow = false;
        return t;
    }
    UIButton& pressable(SceneObject& o, std::function<void()> action) {
        UIButton& button = o.addComponent<UIButton>();
        if (action) button.addClickHandler(std::move(action));
        return button;
    }

protected:
    Vec2 screen() const { return screen_; }

private:
    // Every widget is laid out and layered here.
    void lay(UIElement& e, const ScreenRect& r) {
        e.space = UiSpace::Screen;
        e.sortingLayer = SortingLayer::UI;
        e.sortingOrder = order_;
        e.size = r.size() * k_;
    }

    Vec2 screen_;
    float k_;
    int order_;
    SceneObject& root_;
};

}  // namespace engine

#pragma once
// A button: a tap on its rectangle calls its bound actions in order, then the handlers code
// added (addClickHandler), which scene files and copies do not carry. A touch that begins
// inside the rectangle holds the button (the topmost one in draw order when rectangles
// overlap); it clicks when the touch ends inside; ending outside, or a cancelled touch, does
// not. The UiInput system drives buttons with unscaled input only, so a paused run's buttons
// respond. While held with the finger over it, the button's object and everything under it
// draw `pressedScale` smaller, and the widgets on its own object are tinted by `pressedColor`.
// A button lies in the space of its graphic (see ui_element.h); a bare tap area is in the
// world.
#include <functional>
#include <optional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "engine/ui/ui_element.h"

namespace engine {

class Camera;

class UIButton : public Component {
public:
    static constexpr std::string_view kTypeName = "UIButton";
    std::vector<Action> onClick;
    bool interactable = true;
    float pressedScale = 0.92f;
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    // The button's own tap rectangle (units of its space at scale 1); zero takes the rectangle
    // of the first image or text on the object.
    Vec2 size;

    static void describe(Settings<UIButton>& s) {
        s.field("onClick", &UIButton::onClick)
            .field("interactable", &UIButton::interactable)
            .field("pressedScale", &UIButton::pressedScale)
            .range(0, 10)
            .field("pressedColor", &UIButton::pressedColor)
            .field("size", &UIButton::size)
            .range(0, 100000);
    }

    // The tap rectangle in screen pixels; none without a size or a widget to take it from, or
    // in the world without a camera.
    std::optional<ScreenRect> rectPixels(const Camera* camera) const;
    // The widget whose rectangle, space and draw order the button uses; may be none.
    Ref<UIElement> graphic() const;
    std::optional<UiView> view(const Camera* camera) const;

    // Called after the bound actions on every click, in the order added.
    void addClickHandler(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
    DrawOrderKey drawOrder() const;

    // Can take a tap now: active, enabled and interactable.
    bool acceptsTouches() const { return interactable && isActiveAndEnabled(); }
    // Held, with the finger over it: drawn with the pressed look.
    bool showsPressed() const { return showsPressed_; }

    // Runs the actions in order, as a tap does; each one inside the failure boundary, so a
    // failing action is logged and the ones after it still run.
    void click();

protected:
    void onDisable() override;

private:
    friend class UiInput;
    bool showsPressed_ = false;
    std::vector<std::function<void()>> handlers_;
};

}  // namespace engine

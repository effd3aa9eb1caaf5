#include "engine/ui/ui_input.h"

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_element.h"

namespace engine {

UiInput::UiInput(Engine& engine) : engine_(engine) {}

void UiInput::letGo(UIButton& button) {
    if (pressed_.get() == &button) release();
}

void UiInput::release() {
    if (UIButton* b = pressed_.get()) b->showsPressed_ = false;
    pressed_ = {};
}

void UiInput::begin(Vec2 position) {
    // World widgets need the main camera; screen ones do without.
    const Camera* camera = Camera::main().get();
    // The topmost of the buttons and touch-blocking elements under the finger takes the touch.
    UIButton* best = nullptr;
    bool found = false;
    DrawOrderKey top{};
    auto offer = [&](UIButton* button, DrawOrderKey key) {
        if (found && key <= top) return;
        found = true;
        top = key;
        best = button;
    };
    // Visited in place, not listed: a touch going down in play builds no list.
    engine_.forEach<UIButton>([&](UIButton& button) {
        if (!button.acceptsTouches()) return;
        auto rect = button.rectPixels(camera);
        if (rect && rect->contains(position)) offer(&button, button.drawOrder());
    });
    engine_.forEach<UIElement>([&](UIElement& element) {
        if (!element.blocksTouches || !element.isActiveAndEnabled()) return;
        // A blocking graphic of a button is that button's own rectangle.
        if (auto button = element.findComponent<UIButton>();
            button && button->acceptsTouches() && button->graphic().get() == &element)
            return;
        auto rect = element.rectPixels(camera);
        if (rect && rect->contains(position)) offer(nullptr, drawOrderKey(element));
    });
    overInterface_ = found;
    if (best) {
        pressed_ = Ref<UIButton>(best);
        best->showsPressed_ = true;
    }
}

void UiInput::beginFrame(Engine&) {
    Input& input = engine_.system<Input>();
    // A screen that holds the input is pressed with the held touch like any other widgets:
    // it lies on top and blocks the scene's buttons. A hold taken or given back lets go of
    // the button, so no press carries over from one side of it to the other.
    const bool holding = input.isHeld();
    if (holding != wasHeld_) {
        wasHeld_ = holding;
        release();
        overInterface_ = false;
    }
    const auto& touch = holding ? input.heldTouch() : input.firstTouch();
    if (!touch) {
        release();
        overInterface_ = false;
        return;
    }
    if (touch->phase == TouchPhase::Began) {
        release();
        overInterface_ = false;
        begin(touch->position);
        return;
    }
    UIButton* held = pressed_.get();
    if (!held) return;
    auto rect = held->rectPixels(Camera::main().get());
    bool inside = held->acceptsTouches() && rect && rect->contains(touch->position);
    switch (touch->phase) {
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            held->showsPressed_ = inside;
            break;
        case TouchPhase::Ended:
            release();
            if (inside) held->click();
            break;
        case TouchPhase::Cancelled:
        case TouchPhase::Began:
            release();
            break;
    }
}

bool touchIsOverInterface() {
    const UiInput* ui = Engine::current().findSystem<UiInput>();
    return ui && ui->touchIsOverInterface();
}

}  // namespace engine

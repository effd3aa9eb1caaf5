#pragma once
// Drives the buttons from the frame's first touch, right after the Input system has read it
// (the engine's fixed system order). Uses unscaled input only, so buttons respond at time
// scale 0. While a screen over the scene holds the input (Input::hold), buttons follow the
// held touch: that screen's widgets, drawn on top with a dimmer that blocks touches, take it,
// and the scene's buttons get nothing.
#include "engine/core/math.h"
#include "engine/scene/handle.h"
#include "engine/system.h"

namespace engine {

class UIButton;

class UiInput : public System {
public:
    explicit UiInput(Engine& engine);

    void beginFrame(Engine& engine) override;

    // This frame's touch began on a button or on an element that blocks touches: steering
    // code may ignore it. Stays true until that touch has ended.
    bool touchIsOverInterface() const { return overInterface_; }
    // The button held by the current touch, if any.
    Ref<UIButton> pressedButton() const { return pressed_; }
    // The button stops being held without a click (it was disabled or deactivated).
    void letGo(UIButton& button);

private:
    void begin(Vec2 position);
    void release();

    Engine& engine_;
    Ref<UIButton> pressed_;
    bool overInterface_ = false;
    bool wasHeld_ = false;
};

// Whether the running engine's current touch began over the interface; false when no button
// was ever made.
bool touchIsOverInterface();

}  // namespace engine

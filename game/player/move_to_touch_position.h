#pragma once
// The player's steering: relative, one-finger. The character moves in the direction the
// finger last moved, at a speed taken from how far it moved (capped), keeps going while the
// finger rests and for a second after it is lifted, and never jumps to the finger. It also
// runs the survival clock that adds a point to the score every 1 / timeMultiplier seconds.
#include "engine/core/math.h"
#include "game/core/startable.h"

namespace game {

class MoveToTouchPosition : public Startable {
public:
    static constexpr std::string_view kTypeName = "MoveToTouchPosition";
    static constexpr float kStepDivisor = 1.2f;
    static constexpr float kDeadZone = 0.4f;
    static constexpr float kSpeedCap = 5.5f;  // world units per second
    static constexpr double kCoastSeconds = 1.0;

    void OnStart() override { tt = 0; }

    // Half the view's width and height in world units.
    static float GetScreenWidth();
    static float GetScreenHeight();

protected:
    void onFrame() override;

private:
    engine::Vec2 moveDirection;
    engine::Vec2 currentPosition;
    engine::Vec2 pastPosition;
    double tt = 0;
    double tt2 = 0;
    bool _shouldMove = false;
};

}  // namespace game

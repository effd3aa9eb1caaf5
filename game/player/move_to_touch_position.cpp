/*
 * Each frame runs the score clock, turns the first touch into a movement vector, steps the object
 * along it and clamps the result to the view. Touch state outlives the frame: the last drag delta
 * keeps steering until the coast time runs out or a new drag replaces it.
 */
#include "game/player/move_to_touch_position.h"

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/placement.h"
#include "game/run/score.h"

namespace game {

float MoveToTouchPosition::GetScreenWidth() {
    auto camera = engine::Camera::main();
    engine::Screen& screen = engine::screen();
    // Half height times the aspect ratio: a size of 5 on a 1080 by 1920 screen gives about 2.81.
    return camera->orthographicSize / float(screen.height()) * float(screen.width());
}

float MoveToTouchPosition::GetScreenHeight() {
    return engine::Camera::main()->orthographicSize;
}

void MoveToTouchPosition::onFrame() {
    const engine::Clock& clock = engine::clock();
    const double now = clock.time();
    Score& score = *Score::instance();

    // Survival clock.
    if (now >= tt2 + 1.0 / score.timeMultiplier) {
        // The timestamp below moves on even when no point is given, so an interval ending at time
        // scale zero is dropped, not paid later.
        if (clock.timeScale() > 0) score.IncrementScore();
        tt2 = now;
    }

    // Touch sampling: the first touch only.
    const auto& touch = engine::input().firstTouch();
    if (!touch) {
        if (now > tt + kCoastSeconds) _shouldMove = false;
    } else {
        switch (touch->phase) {
            case engine::TouchPhase::Began:
                pastPosition = touch->position;
                break;
            case engine::TouchPhase::Moved:
                _shouldMove = true;
                // Measured from the previous sample, not from where the touch began, so
                // pastPosition must be updated after this.
                currentPosition = touch->position - pastPosition;
                moveDirection = currentPosition;
                pastPosition = touch->position;
                break;
            case engine::TouchPhase::Ended:
                tt = now;
                break;
            case engine::TouchPhase::Stationary:
            case engine::TouchPhase::Cancelled:
                break;
        }
    }

    engine::Placement& place = placement();
    engine::Vec3 p = place.position();
    // Movement: the slow-motion factor does not enter it.
    if (_shouldMove && !score.isCaged) {
        engine::Vec3 v{moveDirection.x / kStepDivisor, moveDirection.y / kStepDivisor,
                       p.z / kStepDivisor};
        float length = v.length();
        if (length > kDeadZone) {
            // With z at 0, a drag delta of (12, 0) gives length 10, capped to 5.5; a step of 0.02
            // then moves the object 0.11 along v.
            float speed = length > kSpeedCap ? kSpeedCap : length;
            float maxStep = speed * clock.step();
            engine::Vec3 toTarget = v;  // target p + v, so the way there is v itself
            if (length <= maxStep) {
                p = p + toTarget;
            } else {
                p = p + toTarget * (maxStep / length);
            }
        }
    }

    // Screen clamp around the world origin, every frame.
    const float w = GetScreenWidth(), h = GetScreenHeight();
    if (p.x > w)
        p.x = w;
    else if (p.x <= -w)
        p.x = -w;
    if (p.y > h)
        p.y = h;
    else if (p.y <= -h)
        p.y = -h;
    place.setPosition(p);
}

}  // namespace game

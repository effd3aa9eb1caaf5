// Steering the character on the real world-0 scene with scripted touches.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "game/player/move_to_touch_position.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace steering_test {
namespace {

using engine::TouchScript;
using engine::Vec2;
using engine::testing::Stage;

// Scripted touches steer the player on scene 2, and the tests measure how far its position moves.
// Each one builds a SteeringRig, plays a TouchScript, runs the stage for a set time and compares
// x, or the whole position where nothing may move. Script times are in seconds and are laid out in
// steps of kFrame, one touch position a frame.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kHalfWidth = 5.0f / 1920.0f * 1080.0f;  // the view's half-width, 2.8125

struct SteeringRig {
    Stage stage;
    SteeringRig() { testing::startQuietGameIn(stage, 2); }
    // Looks the player up on each call and uses the result unchecked, so the character must be
    // alive.
    engine::Vec3 at() { return stage.engine().findObjectWithTag("Player")->placement().position(); }
    // A drag to the right of `pixels` per frame for `frames` frames, from (500, 900).
    static TouchScript dragRight(float pixels, int frames) {
        TouchScript s;
        s.press(0, {500, 900});
        // Frame i puts the finger at 500 + pixels * i: dragRight(10, 5) ends at x = 550. The
        // script has no release, so the finger stays down unless the caller adds one.
        for (int i = 1; i <= frames; ++i) s.move(i * kFrame, {500 + pixels * float(i), 900});
        return s;
    }
};

TEST(Steering, ADragRightThenHoldRunsToTheEdgeAndStaysThere) {
    SteeringRig rig;
    float y = rig.at().y;
    rig.stage.play(SteeringRig::dragRight(10, 5));  // 10 px a frame: the full 5.5 units/s
    rig.stage.runFor(0.3);
    EXPECT_GT(rig.at().x, 0.5f);
    rig.stage.runFor(2.0);  // held still: it keeps going with the last step
    EXPECT_FLOAT_EQ(rig.at().x, kHalfWidth);
    EXPECT_FLOAT_EQ(rig.at().y, y);
    rig.stage.runFor(1.0);
    EXPECT_FLOAT_EQ(rig.at().x, kHalfWidth);
}

TEST(Steering, AfterLiftingItCoastsOneSecondThenStops) {
    SteeringRig rig;
    // A one-second coast covers about 1.5 units, short of the edge at 2.8125, so it is the time
    // and not the edge that ends it.
    TouchScript s = SteeringRig::dragRight(1.8f, 3);  // 1.5 units/s, to stay inside the view
    s.release(4 * kFrame);
    rig.stage.play(s);
    // One frame past the release, so `lifted` is where the coast begins.
    rig.stage.runFor(5 * kFrame);
    float lifted = rig.at().x;
    rig.stage.runFor(0.9);
    float coasted = rig.at().x;
    EXPECT_NEAR(coasted - lifted, 1.5f * 0.9f, 0.05f);
    // Now 1.2 seconds after `lifted`, beyond the one-second coast.
    rig.stage.runFor(0.3);
    float stopped = rig.at().x;
    rig.stage.runFor(1.0);
    EXPECT_FLOAT_EQ(rig.at().x, stopped);
    EXPECT_LT(stopped - lifted, 1.5f * 1.1f);
}

TEST(Steering, ATapWithoutMovementNeverSteers) {
    SteeringRig rig;
    engine::Vec3 start = rig.at();
    rig.stage.play(TouchScript().press(0, {300, 300}).release(0.5));
    rig.stage.runFor(2.0);
    // Exact equality, as even a small drift would count as steering.
    EXPECT_EQ(rig.at(), start);
}

TEST(Steering, ASecondFingerIsIgnored) {
    SteeringRig rig;
    engine::Vec3 start = rig.at();
    TouchScript s;
    s.press(0, {300, 300}, 1);  // the first finger rests
    s.press(kFrame, {600, 600}, 2);
    // Only the second finger travels, 20 pixels a frame; the first stays down and still.
    for (int i = 2; i < 10; ++i) s.move(i * kFrame, {600 + 20.0f * float(i), 600}, 2);
    rig.stage.play(s);
    rig.stage.runFor(1.0);
    EXPECT_EQ(rig.at(), start);
}

TEST(Steering, SlowMotionLeavesTheSteeringSpeedAlone) {
    float moved[2];
    for (int slow = 0; slow < 2; ++slow) {
        SteeringRig rig;
        if (slow) Score::instance()->FreezeTime();
        rig.stage.play(SteeringRig::dragRight(1.8f, 3));
        rig.stage.runFor(0.5);
        moved[slow] = rig.at().x;
    }
    // Without this, two characters that never moved would pass the equality below.
    EXPECT_GT(moved[0], 0.3f);
    EXPECT_FLOAT_EQ(moved[1], moved[0]);
}

TEST(Steering, PausedNothingMoves) {
    SteeringRig rig;
    rig.stage.play(SteeringRig::dragRight(1.8f, 3));
    rig.stage.runFor(0.2);
    // Paused with the character under way, so the test covers both stopping it and ignoring new
    // drags.
    GameStateController::instance()->OnPause();
    engine::Vec3 at = rig.at();
    rig.stage.play(SteeringRig::dragRight(10, 20));  // drags during the pause change nothing
    rig.stage.runFor(1.0);
    EXPECT_EQ(rig.at(), at);
}

}  // namespace
}  // namespace steering_test
}  // namespace game

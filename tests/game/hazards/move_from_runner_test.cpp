// The fleeing figure's course around the player, on the real world-0 scene.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "game/hazards/move_from_runner.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace move_from_runner_test {
namespace {

using engine::Vec3;
using engine::testing::Stage;

// No frame is run after the runner is created, so a test can still change its fields before the
// first step is taken.
struct RunnerRig {
    Stage stage;
    MoveFromRunner* runner = nullptr;
    explicit RunnerRig(int goaway, int level = 0) {
        testing::startQuietGameIn(stage, 2);
        Score::instance()->levelNumber = level;
        runner = &stage.createWith<MoveFromRunner>("Runner");
        runner->goaway = goaway;
        runner->moveUnitsPerSecond = 20;
    }
    Vec3 at() const { return runner->placement().position(); }
    // Looked up anew at each call, so it gives the current position; the scene must hold an object
    // tagged Player.
    Vec3 player() { return stage.engine().findObjectWithTag("Player")->placement().position(); }
};

TEST(MoveFromRunner, TheFourStageCourseEndsRightOfTheViewAndStaysThereOutsideTheBossWorld) {
    RunnerRig rig(0);
    Vec3 p = rig.player();
    std::vector<int> stages{rig.runner->move};
    // The frame limit turns a course that gets stuck into a failed comparison below instead of an
    // endless loop.
    for (int i = 0; i < 600 && rig.runner->move != 3; ++i) {
        rig.stage.frame();
        // Only changes are recorded, and they are sampled once per frame, so each stage has to
        // last until the end of a frame to appear in the list.
        if (stages.back() != rig.runner->move) stages.push_back(rig.runner->move);
    }
    EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3}));
    // Stage 3 has only just begun when the loop ends; the extra seconds let the figure reach its
    // final point, and would also expose a course that starts over.
    rig.stage.runFor(3);
    const float w = MoveFromRunner::GetScreenWidth();
    EXPECT_FLOAT_EQ(rig.at().x, w + 5);
    EXPECT_FLOAT_EQ(rig.at().y, 0);
    EXPECT_EQ(rig.runner->move, 3);
    EXPECT_EQ(rig.player().x, p.x);  // the player stood still throughout
}

TEST(MoveFromRunner, InTheBossWorldItComesToRestAndAnyoneMayStartItAgain) {
    RunnerRig rig(0, 1);
    rig.stage.runFor(6);
    EXPECT_EQ(rig.runner->move, MoveFromRunner::kStopped);
    // Taken after the stop, so the exact comparison a second later catches even a slight drift.
    Vec3 rest = rig.at();
    rig.stage.runFor(1);
    EXPECT_EQ(rig.at(), rest);  // at rest it does not move
    rig.runner->move = 0;       // a cage opened: the course starts over
    rig.stage.frame();
    EXPECT_NE(rig.at(), rest);
}

TEST(MoveFromRunner, TheEscapeCourseLeavesToTheLeftAndHalfSpeedHalvesTheStep) {
    RunnerRig rig(1);
    // The slow speed keeps both measured steps in mid course, well short of the exit point, so
    // their lengths can be compared.
    rig.runner->moveUnitsPerSecond = 1;
    Vec3 before = rig.at();
    rig.stage.frame();
    float full = (rig.at() - before).length();
    Score::instance()->timeMultiplier = 0.5f;
    before = rig.at();
    rig.stage.frame();
    // The two steps start from different positions, so lengths are compared and not end points.
    // The multiplier is read during the course: halving it takes effect in the very next frame.
    EXPECT_NEAR((rig.at() - before).length(), full / 2, 1e-5f);
    Score::instance()->timeMultiplier = 1;
    rig.runner->moveUnitsPerSecond = 20;
    rig.stage.runFor(3);
    // The escape course has a single change of stage: it ends at 1, five units beyond one screen
    // width to the left, and does not go on to stages 2 and 3.
    EXPECT_EQ(rig.runner->move, 1);
    EXPECT_FLOAT_EQ(rig.at().x, -5 - MoveFromRunner::GetScreenWidth());
}

}  // namespace
}  // namespace move_from_runner_test
}  // namespace game

// The fleeing figures' courses around the player: the red runner of world 0 as its template has
// it, the boss world's freed figure on its real scene, and the escape course that no shipped
// runner takes yet.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/hazards/enemy_rig.h"

namespace game {
namespace move_from_runner_test {
namespace {

using engine::SceneObject;
using engine::Vec3;
using testing::WorldEnemies;

TEST(MoveFromRunner, ARedRunnerThatLeftTheViewMidCourseComesBackToRunItFromTheStart) {
    WorldEnemies rig;
    rig.player().placement().setPosition({1.5f, -2, 0});  // its first waypoint then lies in view
    SceneObject& runner = rig.bring("RedRunner", {0, 0, 0});
    MoveFromRunner& run = *runner.findComponent<MoveFromRunner>();
    int lastStage = 0;
    for (int i = 0; i < 10 * 60 && runner.activeSelf(); ++i) {
        lastStage = run.move;
        rig.stage.frame();
    }
    // The second leg heads out below the view, and leaving the view gives it back.
    ASSERT_TRUE(WorldEnemies::pooled(runner));
    EXPECT_EQ(lastStage, 1);

    // The next pair's runner, this copy, comes in above the view and first heads for the
    // waypoint left of the player, not on for the leg it was on.
    SceneObject& again = rig.bring("RedRunner", {0, rig.h + 0.3f, 0});
    ASSERT_EQ(&again, &runner);
    EXPECT_EQ(run.move, 0);
    const Vec3 before = runner.placement().position();
    rig.stage.frame();
    EXPECT_LT(runner.placement().position().x, before.x);
}

TEST(MoveFromRunner, TheFreedFigureRunsItsCourseAroundThePlayerAndComesToRestRightOfTheView) {
    WorldEnemies rig(testing::kBossWorld);
    // The boss stands aside, so that the run is not ended by it.
    rig.stage.engine().forEach<MoveToPlayerPositionBoss1_2>(
        [](MoveToPlayerPositionBoss1_2& boss) { boss.moveUnitsPerSecond = 0; });
    SceneObject& figure = *rig.stage.engine().findObjectWithTag("CagedPlayerB");
    MoveFromRunner& run = *figure.findComponent<MoveFromRunner>();
    ASSERT_EQ(run.move, MoveFromRunner::kStopped);  // caged: at rest
    const Vec3 caged = figure.placement().position();
    rig.stage.runFor(1);
    EXPECT_EQ(figure.placement().position(), caged);

    run.move = 0;  // a cage opened
    std::vector<int> stages{0};
    for (int i = 0; i < 20 * 60 && run.move != MoveFromRunner::kStopped; ++i) {
        rig.stage.frame();
        if (stages.back() != run.move) stages.push_back(run.move);
    }
    EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, MoveFromRunner::kStopped}));
    EXPECT_FLOAT_EQ(figure.placement().position().x, rig.w + 5);
    EXPECT_FLOAT_EQ(figure.placement().position().y, 0);
    EXPECT_TRUE(WorldEnemies::unlocked(GPGSIds::achievement_help_your_brothers));
    const Vec3 rest = figure.placement().position();
    rig.stage.runFor(1);
    EXPECT_EQ(figure.placement().position(), rest);  // at rest it does not move
    EXPECT_EQ(WorldEnemies::unlockedCount(), 1);
}

TEST(MoveFromRunner, OutsideTheBossWorldTheCourseEndsRightOfTheViewWithoutComingToRest) {
    WorldEnemies rig;
    // A bare course (the red runner's template would leave the view and be given back).
    auto& run = rig.stage.createWith<MoveFromRunner>("Runner");
    run.moveUnitsPerSecond = 20;
    for (int i = 0; i < 600 && run.move != 3; ++i) rig.stage.frame();
    rig.stage.runFor(3);
    EXPECT_EQ(run.move, 3);
    EXPECT_FLOAT_EQ(run.placement().position().x, rig.w + 5);
    EXPECT_FLOAT_EQ(run.placement().position().y, 0);
    EXPECT_EQ(WorldEnemies::unlockedCount(), 0);
}

// No shipped runner takes the escape course: a bare one, named like the pool's red runner so
// that it can give itself back.
TEST(MoveFromRunner, TheEscapeCourseLeavesLeftGivesItselfBackAndCountsForTheBrothers) {
    WorldEnemies rig;
    SceneObject& o = rig.stage.createObject("RedRunner");
    o.setActive(false);
    auto& run = o.addComponent<MoveFromRunner>();
    run.goaway = 1;
    run.moveUnitsPerSecond = 1;
    o.setActive(true);
    Vec3 before = o.placement().position();
    rig.stage.frame();
    const float full = (o.placement().position() - before).length();
    rig.score().timeMultiplier = 0.5f;
    before = o.placement().position();
    rig.stage.frame();
    EXPECT_NEAR((o.placement().position() - before).length(), full / 2, 1e-5f);
    rig.score().timeMultiplier = 1;

    run.moveUnitsPerSecond = 20;
    int stage = 0;
    for (int i = 0; i < 3 * 60 && o.activeSelf(); ++i) {
        stage = run.move;
        rig.stage.frame();
    }
    EXPECT_EQ(stage, 1);
    ASSERT_TRUE(WorldEnemies::pooled(o));
    EXPECT_FLOAT_EQ(o.placement().position().x, -5 - rig.w);
    EXPECT_TRUE(WorldEnemies::unlocked(GPGSIds::achievement_help_your_brothers));
    EXPECT_EQ(run.move, 0);  // given back ready to run the whole course again
}

}  // namespace
}  // namespace move_from_runner_test
}  // namespace game

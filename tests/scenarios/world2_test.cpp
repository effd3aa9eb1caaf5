// World 2 on its real scene file: a seeded minute of play, steered by the autoplay bot, logs
// no fault and never outgrows the pool's buffers, with towers, blades, vertical walls and both
// kinds of launcher in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/autopilot.h"
#include "engine/audio/mixer.h"
#include "engine/testing/stage.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"
#include "tests/scenarios/pool_buffers.h"

namespace game {
namespace world2_test {
namespace {

constexpr int kWorld2Scene = 4;

TEST(World2, AMinuteOfPlayLogsNoFaultAndStaysWithinThePoolsBuffers) {
    engine::testing::Stage::Options options;
    options.seed = 3;
    engine::testing::Stage stage(options);
    stage.engine().system<engine::Mixer>().setHeadlessCapture(false);
    stage.engine().addSystem<app::Autopilot>();
    testing::startGameIn(stage, kWorld2Scene);
    stage.frame();
    testing::PoolBuffers buffers(stage);
    EXPECT_EQ(buffers.overBuffer(), "");
    std::set<std::string> seen;  // kinds that came into play
    for (int second = 0; second < 60; ++second) {
        // Lives topped up each second keep the run, and so the spawners, going for the minute.
        Score::instance()->SetLives(3);
        stage.runFor(1.0);
        ASSERT_EQ(buffers.overBuffer(), "") << "at " << second << " s";
        for (const auto& o : stage.engine().allObjects())
            if (o->activeInHierarchy() && !o->parent()) seen.insert(o->name());
    }
    for (const char* kind : {"ObstacleVertical", "Launcher", "Enemy"})
        EXPECT_TRUE(seen.count(kind)) << kind;

    EXPECT_FALSE(GameStateController::instance()->isGameOver());
    EXPECT_GE(Score::instance()->currentScore(), 50);  // slow-motion pickups slow the clock
    EXPECT_EQ(testing::unexpectedWarnings(stage.log()), "");
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace world2_test
}  // namespace game

// Play allocates nothing: two minutes of world 0 on the real scene files, steered by the
// autoplay bot with a fixed seed, allocate and free no memory once the first frames have
// grown the lists to their size.
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "engine/audio/mixer.h"
#include "engine/testing/stage.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"
#include "tests/support/frame_allocations.h"

namespace game {
namespace {

constexpr int kWorld0Scene = 2;
constexpr int kWarmUpFrames = 120;
constexpr int kFrames = 2 * 60 * 60;  // two minutes at the fixed step

TEST(World0Allocations, TwoMinutesOfAutoplayAllocateNothingAfterTheFirstFrames) {
    engine::testing::Stage::Options options;
    options.seed = 7;
    engine::testing::Stage stage(options);
    // As the headless program: nobody hears the run, so its sounds are not mixed.
    stage.engine().system<engine::Mixer>().setHeadlessCapture(false);
    stage.engine().addSystem<app::Autopilot>();
    testing::startGameIn(stage, kWorld0Scene);

    redrun_testing::FrameAllocations frames(kWarmUpFrames);
    for (int i = 0; i < kFrames; ++i) frames.frame(i, [&] { stage.frame(); });

    EXPECT_TRUE(frames.none()) << frames.report();
    // The run was played to its end: the bot's finger is down and the clock scored all along.
    EXPECT_EQ(stage.input().touchCount(), 1);
    EXPECT_FALSE(GameStateController::instance()->isGameOver());
    EXPECT_GE(Score::instance()->currentScore(), 120);
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace game

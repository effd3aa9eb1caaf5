// Play allocates nothing: two minutes of world 0 on the real scene files, steered by the
// autoplay bot with a fixed seed. Each run is played to its end, its game-over panel shown,
// and the world restarted through the run's controller, as the panel's restart button does.
// The first frames of each run grow the lists to their size and are not held to it; nor is
// the frame of each restart, which loads the scene anew (a load allocates its objects), nor
// the end of a run from the frame the character is caught: it destroys the character, books
// the result in the saved progress and puts up the game-over panel and the advert, which is
// no longer play.
#include <gtest/gtest.h>

#include <vector>

#include "app/autopilot.h"
#include "engine/audio/mixer.h"
#include "engine/testing/stage.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"
#include "tests/support/frame_allocations.h"

namespace game {
namespace world0_allocations_test {
namespace {

constexpr int kWorld0Scene = 2;
constexpr int kWarmUpFrames = 120;    // of each run
constexpr int kFrames = 2 * 60 * 60;  // two minutes at the fixed step, restarts included
constexpr int kPanelFrames = 30;      // the game-over panel stands this long before restart

struct RunSeen {
    int frames = 0;
    int bestScore = 0;
    bool fingerDown = false;
    bool ended = false;
};

TEST(World0Allocations, TwoMinutesOfAutoplayRunsAllocateNothingAfterEachRunsFirstFrames) {
    engine::testing::Stage::Options options;
    options.seed = 7;
    engine::testing::Stage stage(options);
    // As the headless program: nobody hears the run, so its sounds are not mixed.
    stage.engine().system<engine::Mixer>().setHeadlessCapture(false);
    stage.engine().addSystem<app::Autopilot>();
    testing::startGameIn(stage, kWorld0Scene);

    redrun_testing::FrameAllocations frames(kWarmUpFrames);
    std::vector<RunSeen> runs(1);
    int panelFrames = 0;
    for (int i = 0; i < kFrames; ++i) {
        GameStateController& controller = *GameStateController::instance();
        const bool panelShown = controller.gameOverUI && controller.gameOverUI->activeInHierarchy();
        if (panelShown && ++panelFrames > kPanelFrames) {
            controller.OnRestart();
            frames.frame(i, false, [&] { stage.frame(); });  // the scene load: not counted
            runs.back().ended = true;
            runs.emplace_back();
            panelFrames = 0;
            continue;
        }
        RunSeen& run = runs.back();
        const bool warm = run.frames >= kWarmUpFrames;
        frames.frame(
            i, [&] { return warm && !GameStateController::instance()->isGameOver(); },
            [&] { stage.frame(); });
        ++run.frames;
        if (!GameStateController::instance()->isGameOver())
            run.fingerDown = run.fingerDown || stage.input().touchCount() == 1;
        run.bestScore = std::max(run.bestScore, Score::instance()->currentScore());
    }

    EXPECT_TRUE(frames.none()) << frames.report();
    // What was counted was play: in every run the bot steered and the clock scored, and
    // every run that ended did so through the game-over panel. A last run cut short by the
    // two minutes before its warm-up ended is not held to that.
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RunSeen& run = runs[r];
        if (!run.ended && run.frames < kWarmUpFrames) continue;
        EXPECT_TRUE(run.fingerDown) << "run " << r;
        EXPECT_GT(run.bestScore, 0) << "run " << r;
    }
    EXPECT_GE(runs.front().frames, kWarmUpFrames);
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace world0_allocations_test
}  // namespace game

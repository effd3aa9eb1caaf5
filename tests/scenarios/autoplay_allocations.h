#pragma once
// Play allocates nothing: a world on its real scene files, steered by the autoplay bot with a
// fixed seed. Each run is played to its end, its game-over panel shown, and the world restarted
// through the run's controller, as the panel's restart button does. The first frames of each
// run grow the lists to their size and are not held to it; nor is the frame in which a first
// run brings in what it held back until the first drag (the start of its walls and enemies,
// which a later run makes in its first frame), nor the frame of each restart, which loads the
// scene anew (a load allocates its objects), nor the end of a run from the frame the character
// is caught or the boss is beaten: it destroys the character or the boss, books the result in
// the saved progress and puts up the game-over panel and the advert, which is no longer play. A
// full-screen advert over the panel (every other run's end) is closed once its close button shows,
// as a player must before reaching the panel's button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/autopilot.h"
#include "engine/audio/mixer.h"
#include "engine/services/local_ad_network.h"
#include "engine/testing/stage.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"
#include "tests/support/frame_allocations.h"

namespace game::testing {

inline constexpr int kAllocationWarmUpFrames = 120;  // of each run
inline constexpr std::size_t kLogLines = 8192;
inline constexpr int kPanelFrames = 30;  // the game-over panel stands this long before restart

// Plays `frames` frames of `scene` from `seed`, restarts included, and checks that no frame of
// play past each run's warm-up allocated, and that what was counted was play: in every run the
// bot steered and the clock scored, and every run that ended did so through the game-over
// panel. A last run cut short before its warm-up ended is not held to that.
inline void expectAutoplayAllocatesNothing(int scene, std::uint64_t seed, int frames) {
    struct RunSeen {
        int frames = 0;
        int bestScore = 0;
        bool fingerDown = false;
        bool ended = false;
    };
    engine::testing::Stage::Options options;
    options.seed = seed;
    engine::testing::Stage stage(options);
    // As the headless program: nobody hears the run, so its sounds are not mixed.
    stage.engine().system<engine::Mixer>().setHeadlessCapture(false);
    stage.engine().addSystem<app::Autopilot>();
    // The capture keeps every line the game writes (the boss world's key names each thing that
    // touches it): its own storage is the test's, not play's, so it is made ahead.
    stage.log().reserve(kLogLines);
    startGameIn(stage, scene);

    redrun_testing::FrameAllocations counted(kAllocationWarmUpFrames);
    std::vector<RunSeen> runs(1);
    int panelFrames = 0;
    double advertShownFor = 0;
    for (int i = 0; i < frames; ++i) {
        GameStateController& controller = *GameStateController::instance();
        const bool panelShown = controller.gameOverUI && controller.gameOverUI->activeInHierarchy();
        engine::LocalAdNetwork* ads = engine::localAdNetwork();
        if (panelShown && ads && ads->isInterstitialShown()) {
            advertShownFor += stage.engine().clock().unscaledStep();
            if (advertShownFor > engine::LocalAdNetwork::kCloseAfter) ads->close();
            counted.frame(i, false, [&] { stage.frame(); });
            continue;
        }
        advertShownFor = 0;
        if (panelShown && ++panelFrames > kPanelFrames) {
            controller.OnRestart();
            counted.frame(i, false, [&] { stage.frame(); });  // the scene load: not counted
            runs.back().ended = true;
            runs.emplace_back();
            panelFrames = 0;
            continue;
        }
        RunSeen& run = runs.back();
        const bool warm = run.frames >= kAllocationWarmUpFrames;
        const bool holding = controller.isHoldingBack();
        counted.frame(
            i,
            [&] {
                const GameStateController& after = *GameStateController::instance();
                return warm && !after.isGameOver() && !(holding && !after.isHoldingBack());
            },
            [&] { stage.frame(); });
        ++run.frames;
        if (!GameStateController::instance()->isGameOver())
            run.fingerDown = run.fingerDown || stage.input().touchCount() == 1;
        run.bestScore = std::max(run.bestScore, Score::instance()->currentScore());
    }

    EXPECT_TRUE(counted.none()) << "scene " << scene << ": " << counted.report();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RunSeen& run = runs[r];
        if (!run.ended && run.frames < kAllocationWarmUpFrames) continue;
        EXPECT_TRUE(run.fingerDown)
            << "scene " << scene << " run " << r << " of " << run.frames << " frames";
        EXPECT_GT(run.bestScore, 0) << "scene " << scene << " run " << r;
    }
    EXPECT_GE(runs.front().frames, kAllocationWarmUpFrames);
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0) << "scene " << scene;
}

}  // namespace game::testing

// Runs recorded as they are played: the real game, started from the menu after other runs,
// with frames of uneven length as a window's are, and each run's recording replayed by the
// program itself to the summary the run ended with, and watched inside the running game.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/games_service.h"
#include "engine/services/local_ad_network.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/core/s_player_prefs.h"
#include "game/run/all_game_controller.h"
#include "game/run/best_runs.h"
#include "game/run/game_state_controller.h"
#include "game/run/run_recorder.h"
#include "game/run/score.h"
#include "game/run/watcher.h"
#include "tests/game/support/game_start.h"
#include "tests/support/program_log.h"
#include "tests/support/program_output.h"
#include "tests/support/scratch_folder.h"

namespace game {
namespace run_recording_test {
namespace {

namespace fs = std::filesystem;
using engine::testing::Stage;

using redrun::testing::lastLineOf;

// A phone's screen, 9:16.
constexpr int kWidth = 540, kHeight = 960;

// The real game in a stage, played through taps, with uneven frames.
struct Player {
    Stage stage;
    int frameNumber = 0;
    // Starts with the skin selected, as bought and picked in an earlier session.
    explicit Player(int skin) {
        SPlayerPrefs::SetInt("SKIN_" + std::to_string(skin), 1);
        SPlayerPrefs::SetInt("SET_SELCHARACTER", skin);
        engine::localAdNetwork()->setFill(engine::LocalAdNetwork::Fill::None);
        stage.setScreenSize(kWidth, kHeight);
        testing::startGameIn(stage, AllGameController::kMenuScene);
        for (int i = 0; i < 200; ++i) frame();
    }
    // A window's frames: mostly 60 a second, some slower, none alike for long.
    void frame() {
        static constexpr float kSteps[] = {1 / 60.f, 1 / 60.f, 0.0175f, 1 / 60.f, 0.021f, 0.0162f};
        stage.engine().frame(kSteps[frameNumber++ % std::size(kSteps)]);
    }
    int scene() { return stage.engine().scenes().currentBuildIndex(); }
    void tap(const std::string& name) {
        engine::UIButton* found = nullptr;
        for (auto& button : engine::findAll<engine::UIButton>())
            if (button->object().name() == name && button->acceptsTouches()) found = button.get();
        ASSERT_NE(found, nullptr) << "no button " << name << " takes taps";
        const auto rect = found->rectPixels(engine::Camera::main().get());
        ASSERT_TRUE(rect) << name;
        stage.input().press(rect->centre());
        frame();
        stage.input().release();
        frame();
    }
    void waitForScene(int buildIndex) {
        for (int i = 0; i < 200 && scene() != buildIndex; ++i) frame();
        ASSERT_EQ(scene(), buildIndex);
    }
    // Presses and lifts at the centre of the named button, whether or not the scene takes it.
    void tapAt(const std::string& name) {
        for (auto& button : engine::findAll<engine::UIButton>())
            if (button->object().name() == name)
                if (const auto rect = button->rectPixels(engine::Camera::main().get())) {
                    stage.input().press(rect->centre());
                    stage.frame();
                    stage.input().release();
                    stage.frame();
                    return;
                }
        ADD_FAILURE() << "no button " << name;
    }
    std::string hudScore() { return Score::instance()->scoreText->text; }
    // Drags the character about from the world's start until the run ends; the run's
    // recording and summary as the game handed them over.
    FinishedRun playUntilCaught(int salt) {
        engine::Vec2 at{float(stage.screen().width()) / 2, float(stage.screen().height()) / 3};
        stage.input().press(at);
        for (int i = 0; i < 60 * 600 && !GameStateController::instance()->isGameOver(); ++i) {
            if (i % 7 == 0) {
                at.x += float(((i / 7 + salt) % 9) - 4) * 6;
                stage.input().move(at);
            }
            frame();
        }
        stage.input().release();
        EXPECT_TRUE(GameStateController::instance()->isGameOver()) << "the run never ended";
        const auto& finished = runRecorder()->lastFinished();
        return finished ? *finished : FinishedRun{};
    }
};

class RunRecording : public redrun::testing::ScratchFolderTest {
protected:
    RunRecording() : ScratchFolderTest("redrun_run_recording_") {}
    void TearDown() override {
        redrun::testing::relayProgramLog(dir_ / "stderr.log", "redrun");
        ScratchFolderTest::TearDown();
    }
    std::string replay(const fs::path& file) const {
        return lastLineOf(std::string(REDRUN_PROGRAM) + " --headless --replay " + file.string() +
                          " --device-id stage-device 2>>" + (dir_ / "stderr.log").string());
    }
};

TEST_F(RunRecording, EachRunFromTheMenuReplaysToItsOwnSummary) {
    // The skin of one life ends each run at its first hit; a replay must play it with one too.
    Player p(9);
    std::vector<FinishedRun> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        p.tap("PlayButton");
        p.tap("LevelsButton");
        ASSERT_NO_FATAL_FAILURE(p.waitForScene(testing::kWorld0));
        ASSERT_TRUE(runRecorder()->isRecording());
        runs.push_back(p.playUntilCaught(run));
        // The game-over panel, then back to the menu, as the player goes.
        for (int i = 0; i < 90; ++i) p.frame();
        p.tap("MenuButton");
        ASSERT_NO_FATAL_FAILURE(p.waitForScene(AllGameController::kMenuScene));
        for (int i = 0; i < 100; ++i) p.frame();
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const FinishedRun& run = runs[i];
        ASSERT_EQ(run.summary.ended, RunEnd::Died);
        EXPECT_EQ(run.recording.scene, testing::kWorld0);
        ASSERT_TRUE(run.recording.start);
        EXPECT_GT(run.recording.start->time, 3.0) << "the run began after the menu's play";
        EXPECT_GT(run.recording.steps.size(), 100u) << "frames of uneven length";
        ASSERT_GT(run.recording.touches.size(), 10u);
        const fs::path file = dir_ / ("run" + std::to_string(i) + ".rec");
        std::string error;
        ASSERT_TRUE(saveRecording(run.recording, file, error)) << error;
        EXPECT_EQ(replay(file), run.summaryLine);
    }
    // Each run had a seed of its own.
    EXPECT_NE(runs[0].recording.seed, runs[1].recording.seed);
}

TEST_F(RunRecording, AWatchedRunPlaysAsItWasPlayedAndBackReturnsToTheMenu) {
    Player p(9);
    p.tap("PlayButton");
    p.tap("LevelsButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(testing::kWorld0));
    const FinishedRun run = p.playUntilCaught(3);
    ASSERT_EQ(run.summary.ended, RunEnd::Died);
    const std::string hudAtTheEnd = p.hudScore();
    for (int i = 0; i < 90; ++i) p.frame();
    p.tap("MenuButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(AllGameController::kMenuScene));
    for (int i = 0; i < 60; ++i) p.frame();
    const int coins = SPlayerPrefs::GetInt("coins"), best = SPlayerPrefs::GetInt("highscore");
    engine::GamesService* service = &engine::gamesService();

    std::string error;
    ASSERT_TRUE(watch(run.recording, error)) << error;
    EXPECT_FALSE(watch(run.recording, error));
    EXPECT_EQ(error, "a replay is already being watched");
    Watcher& w = *watcher();
    // The player's finger goes down and sweeps the screen all through: it steers nothing.
    p.stage.input().press({50, 50});
    int frames = 0;
    for (; frames < 60 * 600 && !w.isOver(); ++frames) {
        p.stage.input().move({float(50 + (frames * 37) % 300), float(50 + (frames * 53) % 600)});
        p.stage.frame();  // the watch plays the recorded steps, not the stage's
        ASSERT_EQ(p.scene() == testing::kWorld0 || frames < 2, true) << "frame " << frames;
        if (frames == run.recording.frameCount() * 2 / 3) {
            // A picture of the run being watched, to be looked at: the world, its HUD and the
            // watch's back button and label over it.
            auto canvas = engine::makeOffscreenCanvas(kWidth, kHeight);
            ASSERT_TRUE(canvas);
            p.stage.engine().system<engine::Renderer>().drawTo(*canvas);
            fs::create_directories(REDRUN_TEST_PICTURES);
            const fs::path file = fs::path(REDRUN_TEST_PICTURES) / "watching_world0.png";
            ASSERT_TRUE(engine::savePng(*canvas, file.string()));
            EXPECT_GT(fs::file_size(file), 1000u);
        }
    }
    p.stage.input().release();
    ASSERT_TRUE(w.isOver());
    EXPECT_EQ(frames, run.recording.frameCount());  // the load's frame and every recorded one
    EXPECT_EQ(runSummaryLine(p.stage.engine()), run.summaryLine);
    EXPECT_EQ(p.hudScore(), hudAtTheEnd);
    EXPECT_FALSE(runRecorder()->isRecording()) << "a watched run is no run of the player's";
    EXPECT_NE(&engine::gamesService(), service);

    // The run's end stays on screen until the player goes back.
    for (int i = 0; i < 120; ++i) p.stage.frame();
    EXPECT_EQ(p.scene(), testing::kWorld0);
    p.tapAt("WatchBackButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(AllGameController::kMenuScene));
    EXPECT_FALSE(w.isWatching());
    EXPECT_EQ(&engine::gamesService(), service);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins"), coins);
    EXPECT_EQ(SPlayerPrefs::GetInt("highscore"), best);
    EXPECT_EQ(AllGameController::instance()->selectedSkin(), 9);
    // The player's touches reach the menu again, and the next run is recorded.
    p.stage.input().press({10, 10});
    p.stage.frame();
    EXPECT_EQ(p.stage.input().touchCount(), 1);
    p.stage.input().release();
    p.stage.frames(2);
    p.tap("PlayButton");
    p.tap("LevelsButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(testing::kWorld0));
    EXPECT_TRUE(runRecorder()->isRecording());
}

TEST_F(RunRecording, TheBackKeyLeavesAWatchAtAnyTimeAndARecordingFromTheProgramsStartIsRefused) {
    Player p(9);
    p.tap("PlayButton");
    p.tap("LevelsButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(testing::kWorld0));
    const FinishedRun run = p.playUntilCaught(1);
    for (int i = 0; i < 90; ++i) p.frame();
    p.tap("MenuButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(AllGameController::kMenuScene));

    std::string error;
    Recording fromStart = run.recording;
    fromStart.start.reset();
    EXPECT_FALSE(watch(fromStart, error));
    EXPECT_NE(error.find("program's start"), std::string::npos) << error;
    Recording otherScenes = run.recording;
    otherScenes.scenes = std::string(64, 'a');
    EXPECT_FALSE(watch(otherScenes, error));
    EXPECT_NE(error.find("other scene files"), std::string::npos) << error;

    ASSERT_TRUE(watch(run.recording, error)) << error;
    p.stage.frames(30);
    ASSERT_EQ(p.scene(), testing::kWorld0);
    ASSERT_FALSE(watcher()->isOver());
    p.stage.input().pressBack();
    p.stage.frame();
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(AllGameController::kMenuScene));
    EXPECT_FALSE(watcher()->isWatching());
    EXPECT_FALSE(p.stage.input().isTakenOver());
}

TEST_F(RunRecording, TheGameOverPanelOffersTheWorldsBestRunToWatch) {
    Player p(9);
    p.tap("PlayButton");
    p.tap("LevelsButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(testing::kWorld0));
    auto offered = [&] {
        for (auto& button : engine::findAll<engine::UIButton>())
            if (button->object().name() == "WatchBestButton") return button->acceptsTouches();
        return false;
    };
    // Without an online source, the best run played here: this one, the first.
    const FinishedRun run = p.playUntilCaught(5);
    for (int i = 0; i < 90; ++i) p.frame();
    ASSERT_TRUE(offered());
    p.tap("WatchBestButton");
    ASSERT_TRUE(watcher()->isWatching());
    for (int i = 0; i < 60 * 600 && !watcher()->isOver(); ++i) p.stage.frame();
    EXPECT_EQ(runSummaryLine(p.stage.engine()), run.summaryLine);
    // The watched run's own end offers nothing: its panel is not the player's to use.
    for (int i = 0; i < 90; ++i) p.stage.frame();
    EXPECT_FALSE(offered());
    p.tapAt("WatchBackButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(AllGameController::kMenuScene));

    // A source that has no best run for the world offers none.
    int asked = -1;
    setBestRunSource([&](int scene, BestRunAnswer answer) {
        asked = scene;
        answer(std::nullopt);
    });
    p.tap("PlayButton");
    p.tap("LevelsButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(testing::kWorld0));
    p.playUntilCaught(6);
    for (int i = 0; i < 90; ++i) p.frame();
    setBestRunSource({});
    EXPECT_EQ(asked, testing::kWorld0);
    EXPECT_FALSE(offered());
}

// The bot taps the game-over panel's restart button, so a recording holds several runs, each
// started by a tap, and replays to the same line (world 2 on seed 1 ends its first run at 29 s).
TEST_F(RunRecording, TheBotRestartsFromThePanelAndARecordingOfItsRunsReplays) {
    const fs::path file = dir_ / "runs.rec";
    const std::string recorded = lastLineOf(
        std::string(REDRUN_PROGRAM) + " --headless --autoplay --restarts --seconds 60 --scene 4 " +
        "--seed 1 --record " + file.string() + " --data-dir " + (dir_ / "data").string() + " 2>>" +
        (dir_ / "stderr.log").string());
    EXPECT_EQ(recorded.rfind(R"({"scene":4,"seconds":60.0,)", 0), 0u) << recorded;
    EXPECT_EQ(replay(file), recorded);
}

}  // namespace
}  // namespace run_recording_test
}  // namespace game

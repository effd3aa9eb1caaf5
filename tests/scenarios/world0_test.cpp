// A run of world 0 on the real scene file: the survival clock, pause, game over and its
// booking, driven frame by frame with a fixed seed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/core/s_player_prefs.h"
#include "game/game.h"
#include "game/player/move_to_touch_position.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace world0_test {
namespace {

using engine::testing::Stage;

// The scene's build index: it starts the world, reloads it and is compared with
// currentBuildIndex().
constexpr int kWorld0Scene = 2;

// A stage with world 0 already started. The accessors look their object up on each call instead of
// keeping it, so after a reload (a restart, loadNow) they give what the new scene holds.
struct WorldRun {
    Stage stage;
    explicit WorldRun(Stage::Options options = {}) : stage(options) {
        testing::startGameIn(stage, kWorld0Scene);
    }
    Score& score() { return *Score::instance(); }
    GameStateController& controller() { return *GameStateController::instance(); }
    engine::SceneObject& player() { return *stage.engine().findObjectWithTag("Player"); }
    engine::Vec3 playerAt() { return player().placement().position(); }
    // Finds inactive panels too, which the tests need to check that one is still hidden. A name
    // that no object has throws, so a misspelt panel fails the test instead of reading as hidden.
    engine::SceneObject& panel(const char* id) {
        for (auto& o : stage.engine().allObjects())
            if (o->name() == id) return *o;
        throw std::logic_error(id);
    }
};

// With one point in the first frame and one per second after it, ten seconds hold ten points, at
// about 0, 1, ... 9 s.
TEST(World0, WithoutATouchTheScoreRisesOnePointPerSecondAndThePlayerStays) {
    WorldRun run;
    engine::Vec3 start = run.playerAt();
    run.stage.runFor(10.0);
    // The first point comes in the first frame (the clock's last tick is at time 0).
    EXPECT_EQ(run.score().currentScore(), 10);
    EXPECT_EQ(run.playerAt(), start);
    EXPECT_FALSE(run.controller().isGameOver());
    EXPECT_EQ(run.stage.log().count(engine::LogLevel::Error), 0);
}

TEST(World0, APauseStopsPointsAndMovementAndAResumeGoesOn) {
    WorldRun run;
    // The script has no release, so the finger is still down when the pause comes: the player must
    // hold still despite a live touch.
    run.stage.play(engine::TouchScript().press(0, {500, 500}).drag(0.0, 0.2, {600, 500}));
    run.stage.runFor(0.5);
    int points = run.score().currentScore();
    run.controller().OnPause();
    // Read after OnPause, so only movement during the paused three seconds would count as a
    // difference.
    engine::Vec3 at = run.playerAt();
    run.stage.runFor(3.0);
    EXPECT_EQ(run.score().currentScore(), points);
    EXPECT_EQ(run.playerAt(), at);
    EXPECT_EQ(run.stage.clock().timeScale(), 0);
    run.controller().OnResume();
    // Two seconds are enough for at least one more point at one point per second.
    run.stage.runFor(2.0);
    EXPECT_GT(run.score().currentScore(), points);
}

TEST(World0, TheSignInQuestionNeverCoversARunningRun) {
    WorldRun run;
    run.stage.runFor(1.0);
    // Taken before the question goes up; the three seconds behind it must add nothing to this
    // number.
    int points = run.score().currentScore();
    engine::LocalGamesService& service = *engine::localGamesService();
    service.setRefuseSignIn(false);
    service.signIn({});
    run.stage.runFor(3.0);  // the question is up: the run waits behind it
    ASSERT_TRUE(service.isAskingToSignIn());
    EXPECT_TRUE(run.controller().isPaused());
    EXPECT_EQ(run.score().currentScore(), points);
    // "Not now": the question goes, the pause panel is there, and resuming plays on.
    run.stage.play(
        engine::TouchScript().press(0.02, service.questionLayout().notNow.centre()).release(0.1));
    // Long enough for the press and the release of the script to be played and for the question to
    // close.
    run.stage.runFor(0.25);
    EXPECT_FALSE(service.isShowingScreen());
    // Closing the question does not resume the run by itself; that takes the OnResume below.
    EXPECT_TRUE(run.controller().isPaused());
    run.controller().OnResume();
    run.stage.runFor(2.0);
    EXPECT_GT(run.score().currentScore(), points);
}

// The two readings bracket the delay: at 0.45 s the panel is hidden and time still runs, at 0.55 s
// the panel is up and time stands still. A changed delay has to stay between them or move both.
TEST(World0, GameOverShowsThePanelAfterTheDelayAndBooksTheRunOnce) {
    WorldRun run;
    run.stage.runFor(3.0);
    run.score().IncrementCoins();
    run.score().IncrementCoins();
    run.controller().OnGameOver();
    run.controller().OnGameOver();  // a second end in the delay changes nothing
    run.stage.runFor(0.45);
    EXPECT_FALSE(run.panel("GameOverPanel").activeSelf());
    EXPECT_EQ(run.stage.clock().timeScale(), 1);
    run.stage.runFor(0.1);
    EXPECT_TRUE(run.panel("GameOverPanel").activeSelf());
    EXPECT_EQ(run.stage.clock().timeScale(), 0);
    run.stage.runFor(1.0);
    // Two coins were collected, so booking the run twice would give 4. The default of -1 tells a
    // key that was never written from a stored 0.
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", -1), 2);
    EXPECT_EQ(SPlayerPrefs::GetInt("MAINED_COINS", -1), 2);
    EXPECT_EQ(AllGameController::instance()->AllCoins, 2);
}

struct TextCase {
    const char* language;
    const char* best;
    const char* newBest;
};

// Ukrainian expects the English texts, while Russian has its own. The best score of 7 is padded to
// two digits, "07".
TEST(World0, PanelTextsInTheSystemLanguage) {
    for (TextCase c : {TextCase{"en", "Highscore: 07", "New highscore!"},
                       TextCase{"uk", "Highscore: 07", "New highscore!"},
                       TextCase{"ru", "Рекорд: 07", "Новый рекорд!"}}) {
        Stage::Options options;
        options.language = c.language;
        WorldRun run(options);
        // WorldRun has already started the world by now, so a best stored here reaches the run
        // only through the reload on the next line.
        SPlayerPrefs::SetInt("highscore", 7);
        ASSERT_TRUE(run.stage.engine().scenes().loadNow(kWorld0Scene));  // reads the best
        run.stage.runFor(2.0);
        run.score().IncrementCoins();
        run.controller().OnPause();
        EXPECT_EQ(run.controller().pauseScoreText->text, c.best) << c.language;
        // This field shows the current run's score, and pauseScoreText above shows the best. Two
        // seconds of play give 2 points, padded to "02"; the coins are not padded.
        EXPECT_EQ(run.controller().pauseHighscoreText->text, "02") << c.language;
        EXPECT_EQ(run.controller().pauseCoins->text, "1") << c.language;
        bool russian = std::string(c.language) == "ru";
        // Russian texts are laid out larger, as the scene's English ones are not.
        EXPECT_EQ(run.controller().pauseScoreText->maxSize, russian ? 110 : 80);
        run.controller().OnResume();

        // The run stands at 2 points, so ten more carry it past the stored 7 and the panel
        // announces a new best instead of the old one.
        for (int i = 0; i < 10; ++i) run.score().IncrementScore();  // past the best
        run.controller().OnGameOver();
        run.stage.runFor(1.0);
        EXPECT_EQ(run.controller().gameOverScoreText->text, c.newBest) << c.language;
        EXPECT_EQ(run.controller().gameOverCoins->text, "1") << c.language;
    }
}

// A back key press takes effect in the frame that follows it, hence one frame after each. The run
// is paused when the first press comes, so that one resumes and the second pauses again.
TEST(World0, LosingFocusPausesAndTheBackKeyPausesAndResumes) {
    WorldRun run;
    run.stage.runFor(0.5);
    run.stage.engine().onApplicationPause.raise(true);
    EXPECT_TRUE(run.controller().isPaused());
    EXPECT_TRUE(run.panel("PausePanel").activeSelf());
    run.stage.engine().onApplicationPause.raise(false);  // coming back leaves it paused
    EXPECT_TRUE(run.controller().isPaused());

    run.stage.input().pressBack();
    run.stage.frame();
    EXPECT_FALSE(run.controller().isPaused());
    EXPECT_EQ(run.stage.clock().timeScale(), 1);
    run.stage.input().pressBack();
    run.stage.frame();
    EXPECT_TRUE(run.controller().isPaused());
    EXPECT_EQ(run.stage.clock().timeScale(), 0);
}

// The screen is kept on only while the run is in play: not paused, not over, not the menu.
TEST(World0, TheScreenStaysOnWhileTheRunIsInPlay) {
    WorldRun run;
    run.stage.runFor(0.5);
    EXPECT_TRUE(engine::platform::screenKeptOn());
    run.stage.input().pressBack();
    run.stage.frame();
    ASSERT_TRUE(run.controller().isPaused());
    EXPECT_FALSE(engine::platform::screenKeptOn());
    run.stage.input().pressBack();
    run.stage.frame();
    EXPECT_TRUE(engine::platform::screenKeptOn());
    run.stage.engine().onApplicationPause.raise(true);
    run.stage.frame();
    EXPECT_FALSE(engine::platform::screenKeptOn());
    run.controller().OnResume();
    run.stage.frame();
    EXPECT_TRUE(engine::platform::screenKeptOn());
    run.controller().OnGameOver();
    run.stage.frame();
    EXPECT_FALSE(engine::platform::screenKeptOn());
    run.controller().OnRestart();
    run.stage.frames(3);
    EXPECT_TRUE(engine::platform::screenKeptOn());
    run.controller().OnGoBackMenu();
    run.stage.frames(2);
    EXPECT_FALSE(engine::platform::screenKeptOn());
}

TEST(World0, RestartReloadsTheWorldAndTheMenuButtonLoadsTheMenu) {
    WorldRun run;
    run.stage.runFor(1.0);
    run.controller().OnRestart();
    run.stage.frames(2);  // loaded at the end of the first, started in the second
    EXPECT_EQ(run.stage.engine().scenes().currentBuildIndex(), kWorld0Scene);
    // The one point is what a new run gets in its first frame.
    EXPECT_EQ(run.score().currentScore(), 1);  // a fresh run
    run.controller().OnGoBackMenu();
    // One frame is enough here: the scene is swapped at the end of the frame that asked for it.
    run.stage.frame();
    EXPECT_EQ(run.stage.engine().scenes().currentBuildIndex(), AllGameController::kMenuScene);
    EXPECT_EQ(run.stage.clock().timeScale(), 1);  // the menu's controller restores it
}

// What a panel changes on screen, drawn at one frozen moment with the panel and without it:
// the world outside the panel is dimmed by the frame's dimmer, and the panel's own buttons are
// drawn over the world where they lie. The pictures go to the stage's temporary folder.
struct PanelPicture {
    engine::Canvas& canvas;
    engine::Renderer& renderer;
    engine::Color at(engine::Vec2 p) {
        renderer.drawTo(canvas);
        return canvas.readPixel(int(p.x), int(p.y));
    }
};

float brightness(engine::Color c) {
    return c.r + c.g + c.b;
}

void expectThePanelDrawn(WorldRun& run, PanelPicture& picture, const char* id,
                         const std::string& file) {
    SCOPED_TRACE(id);
    engine::SceneObject& panel = run.panel(id);
    ASSERT_TRUE(panel.activeSelf());
    // A point on the world beside the panel, and the centre of the panel's first button.
    const engine::Vec2 beside{40, 480};
    auto buttons = panel.findComponentsInChildren<engine::UIButton>();
    ASSERT_FALSE(buttons.empty());
    const engine::Vec2 button = buttons.front()->rectPixels(engine::Camera::main().get())->centre();
    const engine::Color dimmed = picture.at(beside), drawn = picture.at(button);
    EXPECT_TRUE(engine::savePng(picture.canvas, (run.stage.tempFolder() / file).string()));
    panel.setActive(false);
    const engine::Color world = picture.at(beside), under = picture.at(button);
    panel.setActive(true);
    // The dimmer lets 45% of the world through.
    EXPECT_NEAR(dimmed.r, world.r * 0.45f, 0.02f);
    EXPECT_NEAR(dimmed.g, world.g * 0.45f, 0.02f);
    EXPECT_NEAR(dimmed.b, world.b * 0.45f, 0.02f);
    EXPECT_GT(brightness(world), 0.3f) << "a world bright enough to show the dimming";
    // The button's picture, not the dimmed world, is under its centre.
    EXPECT_GT(std::abs(brightness(drawn) - brightness(under) * 0.45f), 0.3f);
}

TEST(World0, ThePauseAndGameOverPanelsAreDrawnOverTheWorld) {
    WorldRun run;
    auto canvas = engine::makeOffscreenCanvas(540, 960);
    ASSERT_TRUE(canvas);
    run.stage.setScreenSize(540, 960);
    run.stage.runFor(1.0);
    PanelPicture picture{*canvas, run.stage.engine().system<engine::Renderer>()};
    run.controller().OnPause();
    expectThePanelDrawn(run, picture, "PausePanel", "world0_pause.png");
    run.controller().OnResume();
    EXPECT_FALSE(run.panel("PausePanel").activeSelf());
    run.controller().OnGameOver();
    run.stage.runFor(run.controller().gameOverDelay + 0.1);
    expectThePanelDrawn(run, picture, "GameOverPanel", "world0_game_over.png");
}

}  // namespace
}  // namespace world0_test
}  // namespace game

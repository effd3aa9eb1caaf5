// The menu as the player uses it: real taps on the real menu scene's buttons, through the
// screens, the exchange, the sound toggle and the rewarded video, and a world bought with a
// run's coins and then played.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/services/local_ad_network.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/core/s_player_prefs.h"
#include "game/menu/ui_menu.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace menu_taps_test {
namespace {

using engine::LocalAdNetwork;
using engine::testing::Stage;

// Boots the menu scene on a stage whose adverts fill at once, then lets a test act through tap()
// and read the outcome through on() and text(). Taps travel through the stage's input and frames,
// so a button has to be able to take touches for a test to get on. The menu and controller are
// looked up afresh on each call, which keeps the helpers usable after the game has gone to a world
// and come back.
struct Player {
    Stage stage;
    Player() {
        engine::localAdNetwork()->setFill(LocalAdNetwork::Fill::Instant);
        testing::startGameIn(stage, AllGameController::kMenuScene);
        stage.runFor(3);  // the intro has played and the sign-in has been refused
    }
    UiMenu& menu() { return *engine::findFirst<UiMenu>(); }
    AllGameController& game() { return *AllGameController::instance(); }
    int scene() { return stage.engine().scenes().currentBuildIndex(); }
    bool on(engine::Ref<engine::SceneObject> UiMenu::*field) {
        return (menu().*field)->activeSelf();
    }
    std::string text(engine::Ref<engine::UIText> UiMenu::*field) { return (menu().*field)->text; }

    // Presses and lifts a finger at the centre of the one button of that name that can take a
    // tap now, a frame each, as the player would.
    void tap(const std::string& name) {
        engine::UIButton* found = nullptr;
        // The scan covers the whole list instead of stopping at the first match, because names
        // such as BackButton are tapped on several screens and a second live one would make the
        // tap ambiguous. A failed ASSERT here returns from tap() alone; the calling test runs on.
        for (auto& button : engine::findAll<engine::UIButton>()) {
            if (button->object().name() != name || !button->acceptsTouches()) continue;
            ASSERT_EQ(found, nullptr) << "two buttons " << name << " take taps";
            found = button.get();
        }
        ASSERT_NE(found, nullptr) << "no button " << name << " takes taps";
        const auto rect = found->rectPixels(engine::Camera::main().get());
        ASSERT_TRUE(rect) << name;
        stage.input().press(rect->centre());
        stage.frame();
        stage.input().release();
        stage.frame();
    }
    // Frames until the scene of that build index is the current one.
    void waitForScene(int buildIndex) {
        // Gives the scene change at most 100 frames, so one that does not come fails the test
        // rather than hanging it.
        for (int i = 0; i < 100 && scene() != buildIndex; ++i) stage.frame();
        ASSERT_EQ(scene(), buildIndex);
        stage.frames(2);
    }
};

TEST(MenuTaps, TheScreensOpenAndCloseFromTheirButtons) {
    Player p;
    EXPECT_TRUE(p.on(&UiMenu::MainMenu));
    p.tap("PlayButton");
    EXPECT_TRUE(p.on(&UiMenu::LevelMenu));
    EXPECT_FALSE(p.on(&UiMenu::MainMenu));
    EXPECT_EQ(p.text(&UiMenu::LevelsLabel), "Green lands");
    p.tap("LevelsNavigateRight");
    EXPECT_EQ(p.text(&UiMenu::NumberLevelLabel), "2");
    EXPECT_EQ(p.text(&UiMenu::LevelsLabel), "Locked");
    p.tap("LevelsNavigateLeft");
    EXPECT_EQ(p.text(&UiMenu::NumberLevelLabel), "1");
    p.tap("BackButton");
    EXPECT_TRUE(p.on(&UiMenu::MainMenu));
    EXPECT_FALSE(p.on(&UiMenu::LevelMenu));

    p.tap("SkinsButton");
    EXPECT_TRUE(p.on(&UiMenu::CharactersMenu));
    EXPECT_TRUE(p.on(&UiMenu::SkinButtonSelected));
    p.tap("SkinNavigateRight");
    EXPECT_EQ(p.text(&UiMenu::NumberSkinLabel), "2");
    EXPECT_EQ(p.text(&UiMenu::SkinCoinsLabel), "550");
    p.tap("BackButton");
    EXPECT_TRUE(p.on(&UiMenu::MainMenu));

    p.tap("AchievementsButton");
    EXPECT_TRUE(p.on(&UiMenu::AchieveMenu));
    p.tap("BackButton");
    EXPECT_TRUE(p.on(&UiMenu::MainMenu));
    EXPECT_FALSE(p.on(&UiMenu::AchieveMenu));
}

TEST(MenuTaps, TheExchangeAndTheSoundToggle) {
    Player p;
    // With 999 coins the exchange opens but offers no BuyDoBut. After the next IncreaseCoins it
    // does, and one tap on it leaves AllCoins at 0 and stores one BRONZE.
    p.game().IncreaseCoins(999);
    p.tap("ExchangeButton");
    EXPECT_TRUE(p.on(&UiMenu::buy1bronzeO));
    EXPECT_EQ(p.text(&UiMenu::buy1mycoinsl), "999");
    EXPECT_FALSE(p.on(&UiMenu::BuyDoBut));
    p.tap("CloseButton");
    EXPECT_TRUE(p.on(&UiMenu::MainMenu));

    p.game().IncreaseCoins(1000);
    p.tap("ExchangeButton");
    p.tap("BuyDoBut");
    EXPECT_EQ(p.game().AllCoins, 0);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", 0), 1);
    EXPECT_TRUE(p.on(&UiMenu::BuyMenu));
    EXPECT_FALSE(p.on(&UiMenu::buy1bronzeO));
    p.tap("WorldsButton");
    EXPECT_TRUE(p.on(&UiMenu::LevelMenu));
    EXPECT_EQ(p.text(&UiMenu::LevelsMyBLabel), "1");
    p.tap("BackButton");

    const engine::UIImage& sound = *p.menu().soundoff;
    EXPECT_EQ(sound.sprite.path(), "UI/soundoff2");
    p.tap("SoundButton");
    // The fallback passed to GetInt is the opposite of the value expected, here and after the
    // second tap, so a key that was never stored fails the check.
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_MUTED", 0), 1);
    EXPECT_EQ(sound.sprite.path(), "UI/soundoff");
    p.tap("SoundButton");
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_MUTED", 1), 0);
    EXPECT_EQ(sound.sprite.path(), "UI/soundoff2");
}

TEST(MenuTaps, ARewardedVideoWatchedToItsEndPaysAndItsButtonsWait) {
    Player p;
    p.tap("PlayButton");
    ASSERT_TRUE(p.on(&UiMenu::RewardBut1));
    p.tap("RewardBut1");
    ASSERT_TRUE(engine::localAdNetwork()->isVideoShown());
    p.stage.runFor(LocalAdNetwork::kVideoLength + 0.1);
    EXPECT_FALSE(engine::localAdNetwork()->isVideoShown());
    EXPECT_EQ(p.game().AllCoins, AllGameController::kRewardCoins);
    p.tap("BackButton");
    p.tap("SkinsButton");
    // The video was started from the worlds screen, yet the wait hides the button on the skins
    // screen too.
    EXPECT_FALSE(p.on(&UiMenu::RewardBut2));
}

TEST(MenuTaps, AWorldBoughtWithARunsCoinsIsPlayedFromTheMenu) {
    Player p;
    p.tap("PlayButton");
    p.tap("LevelsButton");
    // waitForScene() fails by returning from itself, so the wrapper is what stops the test before
    // it uses the singletons of a run that never loaded.
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(2));

    // The run's coins and survival time, as its pickups and clock count them; then it ends.
    Score& score = *Score::instance();
    for (int i = 0; i < 600; ++i) score.IncrementCoins();
    for (int i = 0; i < 120; ++i) score.IncrementScore();
    GameStateController& run = *GameStateController::instance();
    run.OnGameOver();
    p.stage.runFor(run.gameOverDelay + 0.1);
    // The run may have earned something by itself, so the totals are read here against lower
    // bounds, and later checks compare with them. At least 600 coins leaves 100 or more after the
    // 500 spent on the world.
    const int coins = score.currentCoins(), best = score.currentScore();
    ASSERT_GE(coins, 600);
    ASSERT_GE(best, 120);
    p.stage.frames(2);
    // An interstitial may or may not come up after the run. One that does is given kCloseAfter
    // before it is closed, so it is gone when MenuButton is tapped.
    if (engine::localAdNetwork()->isInterstitialShown()) {
        p.stage.runFor(LocalAdNetwork::kCloseAfter + 0.1);
        engine::localAdNetwork()->close();
    }
    p.tap("MenuButton");
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(AllGameController::kMenuScene));
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), coins);
    EXPECT_EQ(p.game().highScore, best);

    p.tap("PlayButton");
    p.tap("LevelsNavigateRight");
    EXPECT_EQ((*p.menu().LevelsButton).sprite.path(), "UI/UI_locked_green");
    // One button does two jobs: on a locked world this tap buys it and stays in the menu, and the
    // next tap, with the world now owned, starts it.
    p.tap("LevelsButton");
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD", 0), 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), coins - 500);
    EXPECT_EQ(p.text(&UiMenu::LevelsLabel), "Boss 1");
    EXPECT_EQ(p.scene(), AllGameController::kMenuScene) << "buying is not playing";

    p.tap("LevelsButton");
    // World 1 is scene 3, as the first world was scene 2.
    ASSERT_NO_FATAL_FAILURE(p.waitForScene(3));
    EXPECT_EQ(Score::instance()->levelNumber, 1);
    EXPECT_EQ(Score::instance()->allCoins(), coins - 500);
    ASSERT_NE(p.stage.engine().findObjectWithTag("Player"), nullptr);
    p.stage.runFor(1);
    EXPECT_FALSE(GameStateController::instance()->isGameOver());
    EXPECT_GT(Score::instance()->currentScore(), 0);
}

}  // namespace
}  // namespace menu_taps_test
}  // namespace game

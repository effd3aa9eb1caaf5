// The menu on the real menu scene: the worlds and skins catalogues, buying with the saved
// balances, the exchange, the sound toggle, the back key, rate and share, and how the screens
// answer taps and balance changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/services/local_ad_network.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "game/audio/music_audio_player.h"
#include "game/core/s_player_prefs.h"
#include "game/menu/share_and_rate.h"
#include "game/menu/ui_menu.h"
#include "game/run/all_game_controller.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace ui_menu_test {
namespace {

using engine::testing::Stage;

// Runs the whole game on a stage of its own, opened on the menu scene. Its helpers take a pointer
// to a UiMenu member, so a test names a widget as &UiMenu::LevelsLabel and the rig looks it up in
// the menu on the spot.
struct MenuRig {
    Stage stage;
    // `before` runs on the stage before the game starts (saved progress, say).
    explicit MenuRig(bool signedIn = false, Stage::Options options = {},
                     const std::function<void()>& before = {})
        : stage(options) {
        // Has to come between building the stage and starting the game: a preference written here
        // is already in place when the menu first loads.
        if (before) before();
        testing::startGameIn(stage, AllGameController::kMenuScene);
        stage.frame();
        // Tests that read achievements or events need a signed-in player. The local service is
        // told to accept and to answer by itself, and two frames are given for the answer to land;
        // the check makes a failed sign-in show here and not as a missing achievement later.
        if (signedIn) {
            engine::LocalGamesService& service = *engine::localGamesService();
            service.setRefuseSignIn(false);
            service.setAutoAnswer(true);
            service.signIn({});
            stage.frames(2);
            EXPECT_TRUE(service.isSignedIn());
        }
    }
    // Searches on each call and dereferences the result unchecked, so it may only be used while
    // the menu scene is loaded.
    UiMenu& menu() { return *engine::findFirst<UiMenu>(); }
    AllGameController& game() { return *AllGameController::instance(); }
    // Looks at the object's own switch and not at its parents': a widget left on inside a hidden
    // screen still counts as shown.
    bool shown(UiMenu& m, engine::Ref<engine::SceneObject> UiMenu::*field) {
        return (m.*field)->activeSelf();
    }
    std::string text(engine::Ref<engine::UIText> UiMenu::*field) { return (menu().*field)->text; }
    // Pictures are compared by the path of their sprite, which is how the tests tell a green lock
    // from a red one.
    std::string picture(engine::Ref<engine::UIImage> UiMenu::*field) {
        return (menu().*field)->sprite.path();
    }
    bool on(engine::Ref<engine::SceneObject> UiMenu::*field) { return shown(menu(), field); }
    // The position is relative to the parent, so it changes when the label itself is moved, as the
    // shake does.
    engine::Vec3 at(engine::Ref<engine::UIText> UiMenu::*field) {
        return (menu().*field)->placement().localPosition();
    }
    std::string lastSound() { return MusicAudioPlayer::instance()->lastOneShot().path(); }
    bool unlocked(const std::string& id) {
        auto all = engine::localGamesService()->unlockedAchievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
};

TEST(UiMenu, AFreshInstallShowsTheFirstWorldOpenAndTheNextOnesLocked) {
    MenuRig rig;
    UiMenu& m = rig.menu();
    // A world's label counts from one while the saved progress counts from zero: world "1" is
    // index 0 and world "3" is index 2.
    m.Levels();
    EXPECT_TRUE(rig.on(&UiMenu::LevelMenu));
    EXPECT_FALSE(rig.on(&UiMenu::MainMenu));
    EXPECT_EQ(rig.text(&UiMenu::NumberLevelLabel), "1");
    EXPECT_EQ(rig.text(&UiMenu::LevelsLabel), "Green lands");
    EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/play2");
    EXPECT_FALSE(rig.on(&UiMenu::LevelsCostLayer));
    EXPECT_FALSE(rig.on(&UiMenu::LevelsPreviewBlack));
    EXPECT_FALSE(rig.on(&UiMenu::LevelsNavigateLeft));
    EXPECT_TRUE(rig.on(&UiMenu::LevelsNavigateRight));
    EXPECT_TRUE(rig.on(&UiMenu::RewardBut1));  // a fresh install may watch a video

    // Both catalogues read the argument alike: 0 steps to the next entry, 1 to the one before.
    m.navigateLevels(0);
    EXPECT_EQ(rig.text(&UiMenu::NumberLevelLabel), "2");
    EXPECT_EQ(rig.text(&UiMenu::LevelsLabel), "Locked");
    EXPECT_TRUE(rig.on(&UiMenu::LevelsCostLayer));
    // The extra price in bronze coins shows only where there is one: world 2 asks for 500 coins
    // and a best time of 100, and world 3 adds one bronze coin.
    EXPECT_FALSE(rig.on(&UiMenu::LevelsMoreO));
    EXPECT_EQ(rig.text(&UiMenu::LevelsCoinsLabel), "500");
    EXPECT_EQ(rig.text(&UiMenu::LevelsTimeLabel), "100");
    // A red lock means the world can't be opened yet, a green one that a press would buy it. An
    // open world shows the play picture instead.
    EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/UI_locked_red");
    EXPECT_EQ(rig.picture(&UiMenu::LevelsPreview), "Backgrounds/Background_prev_boss1");
    EXPECT_TRUE(rig.on(&UiMenu::LevelsPreviewBlack));

    m.navigateLevels(0);
    EXPECT_EQ(rig.text(&UiMenu::NumberLevelLabel), "3");
    EXPECT_TRUE(rig.on(&UiMenu::LevelsMoreO));
    EXPECT_EQ(rig.text(&UiMenu::LevelsMoreLabel), "1");
    EXPECT_FALSE(rig.on(&UiMenu::LevelsNavigateRight));
    m.navigateLevels(0);  // at the last world: browses back
    EXPECT_EQ(rig.text(&UiMenu::NumberLevelLabel), "2");
}

TEST(UiMenu, AFreshInstallHasTheFreeSkinSelectedAndTheOthersPriced) {
    MenuRig rig;
    UiMenu& m = rig.menu();
    m.Characters();
    EXPECT_EQ(rig.game().maxLivesPlayer, 3);
    EXPECT_EQ(rig.text(&UiMenu::SkinLivesCount), "3");
    EXPECT_TRUE(rig.on(&UiMenu::SkinButtonSelected));
    EXPECT_FALSE(rig.on(&UiMenu::SkinCostLayer));
    EXPECT_FALSE(rig.on(&UiMenu::SkinNavigateLeft));
    // In catalogue order without the free skin 0, so the first price, 550, is that of skin 1 and
    // the last, 4000, that of skin 9.
    const int prices[] = {550, 600, 1000, 1200, 1100, 2400, 3000, 5000, 4000};
    for (int price : prices) {
        // Steps before it checks, which leaves the free skin out. Nine steps from label 1 end on
        // label 10, where the right arrow goes.
        m.navigateSkins(0);
        EXPECT_TRUE(rig.on(&UiMenu::SkinCostLayer));
        EXPECT_EQ(rig.text(&UiMenu::SkinCoinsLabel), std::to_string(price));
        EXPECT_EQ(rig.picture(&UiMenu::SkinButton), "UI/UI_locked_red");
        EXPECT_FALSE(rig.on(&UiMenu::SkinButtonSelect));
    }
    EXPECT_EQ(rig.text(&UiMenu::NumberSkinLabel), "10");
    EXPECT_FALSE(rig.on(&UiMenu::SkinNavigateRight));
}

TEST(UiMenu, UnlockingTheNextWorldPaysAndIsBookedOnce) {
    MenuRig rig(true);
    UiMenu& m = rig.menu();
    // Enough for world 2 on both counts: 600 coins against 500 and a best time of 120 against 100,
    // with 100 coins left after the purchase.
    rig.game().IncreaseCoins(600);
    rig.game().highScore = 120;
    // Taken before the purchase so that the check below measures what this purchase alone adds to
    // the saved total.
    const int spentBefore = rig.game().spended;
    m.Levels();
    m.navigateLevels(0);
    EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/UI_locked_green");
    // One button does both jobs: on a locked world that can be paid for, startGame buys it and
    // stays on the screen, so no loading layer appears. It takes another press to play.
    m.startGame();
    EXPECT_FALSE(rig.on(&UiMenu::LoadingLayer));
    EXPECT_EQ(rig.game().AllCoins, 100);
    // The live value and the saved one are both checked, since a purchase kept only in memory
    // would be lost at the next start.
    EXPECT_EQ(rig.game().unlockedLastWorld, 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD"), 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins"), 100);
    EXPECT_EQ(SPlayerPrefs::GetInt("SPENDED_COINS"), spentBefore + 500);
    // The achievements are looked up a couple of frames after the purchase, to leave the service
    // time to answer.
    rig.stage.frames(2);
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_unlock_first_world_boss));
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_spend_500_coins));
    EXPECT_EQ(engine::localGamesService()->eventCount(GPGSIds::event_spending), 100);
    EXPECT_EQ(rig.text(&UiMenu::LevelsLabel), "Boss 1");
    EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/play2");
}

TEST(UiMenu, NoWorldOpensOutOfTurnOrTwiceOrFromAnotherScreen) {
    MenuRig rig;
    UiMenu& m = rig.menu();
    // More than the two worlds cost together, in coins, bronze and best time, so that only the
    // order of unlocking can stand in the way.
    rig.game().IncreaseCoins(5000);
    rig.game().IncreaseBronze(3);
    rig.game().highScore = 500;
    m.Levels();
    m.navigateLevels(0);
    m.navigateLevels(0);  // world 3 while world 2 is still locked
    EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/UI_locked_red");
    m.startGame();
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD"), 0);
    EXPECT_EQ(rig.game().AllCoins, 5000);

    // The first world, open, pressed while the worlds screen is hidden: no free unlock.
    m.navigateLevels(1);
    // Two steps back from world 3 reach world 1, which is open. Main then hides the worlds screen
    // while that world is still the chosen one.
    m.navigateLevels(1);
    m.Main();
    m.startGame();
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD"), 0);
    EXPECT_EQ(rig.game().unlockedLastWorld, 0);
    EXPECT_EQ(rig.game().AllCoins, 5000);
    EXPECT_FALSE(rig.on(&UiMenu::LoadingLayer));

    // In turn, world 3 needs world 2 first and then 1000 coins and a bronze coin.
    m.Levels();
    // One step from world 1 to world 2, which is bought; the purchase leaves the screen on that
    // world, so one more step reaches world 3.
    m.navigateLevels(0);
    m.startGame();
    m.navigateLevels(0);
    EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/UI_locked_green");
    m.startGame();
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD"), 2);
    // 5000 - 500 - 1000 = 3500 coins, and 3 - 1 = 2 bronze coins, as world 2 takes no bronze.
    EXPECT_EQ(rig.game().AllCoins, 3500);
    EXPECT_EQ(rig.game().BronzeCoins, 2);
}

TEST(UiMenu, PlayOnAnOpenWorldLoadsItsScene) {
    MenuRig rig;
    UiMenu& m = rig.menu();
    m.Levels();
    m.startGame();
    // The loading layer is up as soon as the press returns; the scene itself changes in the frames
    // after it.
    EXPECT_TRUE(rig.on(&UiMenu::LoadingLayer));
    rig.stage.frames(3);
    // Asked of the stage and not of the menu, because the menu's scene is no longer the current
    // one.
    EXPECT_EQ(rig.stage.engine().scenes().currentBuildIndex(), 2);
}

TEST(UiMenu, SkinsAreBoughtInAnyOrderAndTheSelectedOneSetsTheLives) {
    MenuRig rig(true);
    UiMenu& m = rig.menu();
    // Exactly the price of skin 2: a balance equal to the price is enough and goes down to 0.
    rig.game().IncreaseCoins(600);
    m.Characters();
    m.navigateSkins(0);
    m.navigateSkins(0);  // skin 2, 600 coins
    EXPECT_EQ(rig.picture(&UiMenu::SkinButton), "UI/UI_locked_green");
    m.UnlockSkin();
    EXPECT_EQ(rig.game().AllCoins, 0);
    EXPECT_EQ(SPlayerPrefs::GetInt("SKIN_2"), 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("BOUGHT_SKINS"), 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("SPENDED_COINS"), 600);
    // Buying doesn't put the skin on. The screen offers to select it, and skin 0 stays selected
    // until SelectSkin is called.
    EXPECT_TRUE(rig.on(&UiMenu::SkinButtonSelect));
    EXPECT_FALSE(rig.on(&UiMenu::SkinButtonSelected));
    EXPECT_EQ(rig.game().selectedCharacter, 0);
    rig.stage.frames(2);
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_unlock_new_character));
    m.UnlockSkin();  // bought once
    EXPECT_EQ(SPlayerPrefs::GetInt("BOUGHT_SKINS"), 1);

    // The sum of the next two purchases: 4000 for skin 9 and 5000 for skin 8. The screen stands on
    // skin 2, so seven steps lead to skin 9.
    rig.game().IncreaseCoins(9000);
    for (int i = 0; i < 7; ++i) m.navigateSkins(0);  // skin 9 before skin 8
    m.UnlockSkin();
    m.navigateSkins(1);
    m.UnlockSkin();
    EXPECT_EQ(rig.game().AllCoins, 0);
    EXPECT_EQ(SPlayerPrefs::GetInt("SKIN_9"), 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("SKIN_8"), 1);
    m.SelectSkin();
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_SELCHARACTER"), 8);
    EXPECT_TRUE(rig.on(&UiMenu::SkinButtonSelected));
    // One step back from skin 8 is skin 7, which was never bought, so the selection has to stay at
    // 8.
    m.navigateSkins(1);  // a locked skin cannot be selected
    m.SelectSkin();
    EXPECT_EQ(rig.game().selectedCharacter, 8);

    m.Levels();
    m.startGame();
    // Skin 0 gave 3 lives on a fresh install; with skin 8 the run starts with 11.
    EXPECT_EQ(rig.game().maxLivesPlayer, 11);
}

TEST(UiMenu, TheExchangeNeedsAThousandCoins) {
    MenuRig rig;
    UiMenu& m = rig.menu();
    // One coin short. The panel opens without its button, and BuyBronze is then called directly to
    // show that the method checks the balance itself and doesn't rely on the button being hidden.
    rig.game().IncreaseCoins(999);
    m.Buy1br();
    EXPECT_TRUE(rig.on(&UiMenu::buy1bronzeO));
    EXPECT_FALSE(rig.on(&UiMenu::BuyDoBut));
    m.BuyBronze();
    EXPECT_EQ(rig.game().AllCoins, 999);

    // IncreaseCoins sets the balance to the given number, it doesn't add to it: after 999 this
    // makes 1000, as the label below shows, and not 1999. The other tests count on the same,
    // passing the balance they want.
    rig.game().IncreaseCoins(1000);
    // Opened again so that the panel is drawn for the new balance.
    m.Buy1br();
    EXPECT_EQ(rig.text(&UiMenu::buy1mycoinsl), "1000");
    EXPECT_TRUE(rig.on(&UiMenu::BuyDoBut));
    m.BuyBronze();
    EXPECT_EQ(SPlayerPrefs::GetInt("coins"), 0);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE"), 1);
    EXPECT_EQ(SPlayerPrefs::GetInt("SPENDED_COINS"), 1000);
    // A finished exchange closes its own panel and leaves the buy menu showing.
    EXPECT_TRUE(rig.on(&UiMenu::BuyMenu));
    EXPECT_FALSE(rig.on(&UiMenu::buy1bronzeO));
}

TEST(UiMenu, TheSoundToggleTwiceRestoresTheSettingAndThePicture) {
    MenuRig rig;
    UiMenu& m = rig.menu();
    // The picture named soundoff2 stands for sound on, and soundoff for muted.
    EXPECT_EQ(rig.picture(&UiMenu::soundoff), "UI/soundoff2");
    m.SetMutedOrNot();
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_MUTED"), 1);
    EXPECT_EQ(rig.picture(&UiMenu::soundoff), "UI/soundoff");
    m.SetMutedOrNot();
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_MUTED"), 0);
    EXPECT_EQ(rig.picture(&UiMenu::soundoff), "UI/soundoff2");
}

TEST(UiMenu, TheBackKeyClosesAScreenAndLeavesFromTheMainOne) {
    MenuRig rig;
    UiMenu& m = rig.menu();
    using Open = void (UiMenu::*)();
    // The same steps run for each screen through a pointer to the method that opens it. Each round
    // ends on the main screen, which is where the next one begins.
    for (Open open :
         {&UiMenu::Levels, &UiMenu::Characters, &UiMenu::Achievments, &UiMenu::Buy1br}) {
        (m.*open)();
        // The key press is only queued as input here; the menu acts on it in the frames that
        // follow.
        rig.stage.input().pressBack();
        rig.stage.frames(2);
        EXPECT_TRUE(rig.on(&UiMenu::MainMenu));
        EXPECT_TRUE(rig.on(&UiMenu::GameLabel));
        EXPECT_FALSE(rig.on(&UiMenu::LevelMenu) || rig.on(&UiMenu::CharactersMenu) ||
                     rig.on(&UiMenu::AchieveMenu) || rig.on(&UiMenu::buy1bronzeO));
        // Checked on each round: a back key that closed a screen and also asked to quit would fail
        // here.
        EXPECT_FALSE(engine::platform::quitRequested());
    }
    // Nothing is left to close now, so the same key asks to leave the game.
    rig.stage.input().pressBack();
    rig.stage.frames(2);
    EXPECT_TRUE(engine::platform::quitRequested());
}

TEST(ShareAndRate, RateOpensTheStorePageAndShareCopiesTheBestTime) {
    MenuRig rig;
    ShareAndRate& buttons = *engine::findFirst<ShareAndRate>();
    rig.game().highScore = 7;
    buttons.Rate();
    EXPECT_EQ(engine::platform::lastOpenedAddress(), ShareAndRate::storeAddress());
    // With a start position of 0, rfind can match only at the very beginning, so the result 0
    // means the address starts with this text.
    EXPECT_EQ(ShareAndRate::storeAddress().rfind("https://", 0), 0u);
    buttons.Share();
    EXPECT_TRUE(rig.stage.log().contains("Place share code here"));
    // Single-digit times are padded to two digits: 7 is copied as "07".
    EXPECT_EQ(engine::platform::clipboardText(), "My best time in Red Run: 07");
    EXPECT_TRUE(buttons.shareNote->object().activeSelf());
    // The extra 0.2 seconds keep the check clear of the very frame in which the note goes away.
    rig.stage.runFor(ShareAndRate::kNoteSeconds + 0.2);
    EXPECT_FALSE(buttons.shareNote->object().activeSelf());
}

// The two labels stand side by side: in either language and on any screen they are drawn at
// one size, bold and whole inside their boxes.
TEST(ShareAndRate, TheLabelsShareOneSizeAndFitTheirBoxes) {
    struct Size {
        int width, height;
    };
    for (const char* language : {"ru", "en"})
        for (Size size : {Size{1080, 1920}, Size{320, 568}, Size{1080, 2520}, Size{768, 1024}}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const bool russian = std::string(language) == "ru";
            Stage::Options options;
            options.language = language;
            Stage stage(options);
            // Set before the game starts, so that the menu is laid out for this screen from its
            // first frame.
            stage.engine().service<engine::Screen>().setSize(size.width, size.height);
            testing::startGameIn(stage, AllGameController::kMenuScene);
            stage.frames(2);
            ShareAndRate& buttons = *engine::findFirst<ShareAndRate>();
            EXPECT_EQ(buttons.shareO->text, russian ? "Поделиться" : "Share");
            EXPECT_EQ(buttons.rateO->text, russian ? "Оценить" : "Rate");
            EXPECT_EQ(buttons.rateO->fontStyle, engine::FontStyle::Bold);
            // Compares the sizes the labels are drawn at, which fitting to a box may make smaller
            // than the size asked for.
            EXPECT_EQ(buttons.shareO->shownFontSize(), buttons.rateO->shownFontSize());
            auto camera = engine::Camera::main();
            ASSERT_TRUE(camera);
            for (engine::UIText* label : {buttons.shareO.get(), buttons.rateO.get()}) {
                SCOPED_TRACE(label->text);
                // The label's size in world units is turned into canvas pixels, the unit in which
                // its layout is measured.
                engine::Vec2 box = label->worldSize() * engine::canvasPixelsPerUnit(*camera);
                EXPECT_TRUE(label->layout().fits(box.x, box.y));
            }
        }
}

TEST(UiMenu, TheMenuTextsAreEnglishExceptOnARussianDeviceWhereTheyAreSizedAndBold) {
    struct Sized {
        engine::Ref<engine::UIText> UiMenu::*field;
        int russianSize;
    };
    const Sized sized[] = {
        {&UiMenu::LevelsLabel, 95},     {&UiMenu::SkinLabel, 100},   {&UiMenu::sLoadingLayer, 100},
        {&UiMenu::selectTex, 100},      {&UiMenu::selectedTex, 100}, {&UiMenu::freebronzeTex, 80},
        {&UiMenu::TitleBuy1bronze, 95},
    };
    // Ukrainian is here to show that only "ru" switches the texts: any other language tried gets
    // the English ones.
    for (const char* language : {"en", "uk", "ru"}) {
        SCOPED_TRACE(language);
        const bool russian = std::string(language) == "ru";
        // The scene's own sizes, read from the scene file as an English device gets them.
        std::vector<int> sceneSizes;
        {
            // The inner block ends this English game before the one under test begins. The sizes
            // are stored in the order of `sized`, so the same index serves both lists below.
            MenuRig english(false, {});
            for (const Sized& t : sized) sceneSizes.push_back((english.menu().*t.field)->fontSize);
        }
        Stage::Options options;
        options.language = language;
        MenuRig rig(false, options);
        EXPECT_EQ(rig.text(&UiMenu::freebronzeTex), russian ? "Бесплатно" : "Free +1");
        EXPECT_EQ(rig.text(&UiMenu::selectTex), russian ? "Выбрать" : "Select");
        EXPECT_EQ(rig.text(&UiMenu::selectedTex), russian ? "Выбран" : "Selected");
        EXPECT_EQ(rig.text(&UiMenu::sLoadingLayer), russian ? "Загрузка..." : "Loading...");
        // Only the opening words are compared, and in both directions: the title must start with
        // them in Russian and must not in the other languages.
        EXPECT_EQ(rig.text(&UiMenu::TitleBuy1bronze).starts_with("Вы можете купить"), russian);
        for (std::size_t i = 0; i < std::size(sized); ++i) {
            const engine::UIText& text = *(rig.menu().*sized[i].field);
            SCOPED_TRACE(text.object().name());
            EXPECT_EQ(text.fontSize, russian ? sized[i].russianSize : sceneSizes[i]);
            // Other languages keep the size from the scene; the upper limit and the bold style are
            // set along with the size only for Russian.
            if (!russian) continue;
            EXPECT_EQ(text.maxSize, sized[i].russianSize);
            EXPECT_EQ(text.fontStyle, engine::FontStyle::Bold);
        }
        // The world's name is filled in when its screen is drawn, so the screen has to be opened
        // before the name is compared.
        rig.menu().Levels();
        EXPECT_EQ(rig.text(&UiMenu::LevelsLabel), russian ? "Облачные земли" : "Green lands");
    }
}

TEST(UiMenu, ASavedWorldOutsideTheCatalogueShowsTheNearestAndIsKeptUntilAnUnlock) {
    struct Case {
        // An index from zero. The catalogue ends at index 2, so 3 and 7 lie past its end, and -1
        // and -4 before its start.
        int saved;
        const char* shown;  // the world number the screen opens on
        bool allOpen;
    };
    const Case cases[] = {{3, "3", true}, {7, "3", true}, {-1, "1", false}, {-4, "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        MenuRig rig(false, {}, [&] { SPlayerPrefs::SetInt("SET_LASTWORLD", c.saved); });
        UiMenu& m = rig.menu();
        m.Levels();
        EXPECT_EQ(rig.text(&UiMenu::NumberLevelLabel), c.shown);
        EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/play2");
        // Past the end the screen opens on the last world, with nothing to its right; below zero
        // it opens on the first, with the locked world 2 next to it.
        EXPECT_EQ(rig.on(&UiMenu::LevelsNavigateRight), !c.allOpen);
        // Takes the one direction that leads to world 2 from either end: back from world 3, where
        // it is open, or on from world 1, where it is locked.
        m.navigateLevels(c.allOpen ? 1 : 0);
        EXPECT_EQ(rig.text(&UiMenu::LevelsLabel), c.allOpen ? "Boss 1" : "Locked");
        EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD"), c.saved) << "only read";
        if (c.allOpen) continue;
        // The next world is still bought in turn, and the unlock saves it.
        rig.game().IncreaseCoins(600);
        rig.game().highScore = 120;
        m.navigateLevels(1);
        m.navigateLevels(0);  // drawn again with the new balance
        EXPECT_EQ(rig.picture(&UiMenu::LevelsButton), "UI/UI_locked_green");
        m.startGame();
        // The unlock counts from the world shown and not from the saved number: -4 becomes 1, not
        // -3.
        EXPECT_EQ(rig.game().unlockedLastWorld, 1);
        EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD"), 1);
        EXPECT_EQ(rig.game().AllCoins, 100);
    }
}

// A tap on a price out of reach shakes what is short and says how many coins are missing, for
// a while; nothing is paid.
TEST(UiMenu, ATapOnAPriceOutOfReachShakesItAndSaysWhatIsMissing) {
    using Label = engine::Ref<engine::UIText> UiMenu::*;
    // One tap: what is shown, what the player has, and what the answer should be.
    struct Case {
        bool skin;  // skin 1 (550 coins), else world 2 (500 coins, best time 100)
        int coins, best;
        const char* language;
        const char* line;  // empty: no line
        Label shaken;
    };
    // The line gives the price less the balance: 500 - 120 = 380, and 550 - 549 = 1. In the third
    // row the coins suffice and the best time, 50 of 100, doesn't, so the time shakes and no line
    // about coins appears.
    const Case cases[] = {
        {false, 0, 120, "en", "Coins missing: 500", &UiMenu::LevelsCoinsLabel},
        {false, 499, 120, "en", "Coins missing: 1", &UiMenu::LevelsCoinsLabel},
        {false, 600, 50, "en", "", &UiMenu::LevelsTimeLabel},  // the coins are there
        {false, 120, 120, "ru", "Не хватает монет: 380", &UiMenu::LevelsCoinsLabel},
        {true, 0, 0, "en", "Coins missing: 550", &UiMenu::SkinCoinsLabel},
        {true, 549, 0, "ru", "Не хватает монет: 1", &UiMenu::SkinCoinsLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin ? "skin " : "world ") + std::to_string(c.coins));
        Stage::Options options;
        options.language = c.language;
        MenuRig rig(false, options);
        UiMenu& m = rig.menu();
        rig.game().IncreaseCoins(c.coins);
        rig.game().highScore = c.best;
        auto line = c.skin ? &UiMenu::SkinMissingLabel : &UiMenu::LevelsMissingLabel;
        if (c.skin) {
            m.Characters();
            m.navigateSkins(0);
        } else {
            m.Levels();
            m.navigateLevels(0);
        }
        // Noted before the tap, since the shake moves the label itself.
        const engine::Vec3 rest = rig.at(c.shaken);
        EXPECT_FALSE((m.*line)->object().activeSelf());
        // Clicks the button on the screen and doesn't call the menu's method, so the wiring
        // between the two is tested as well.
        if (c.skin)
            m.SkinButton->object().findComponent<engine::UIButton>()->click();
        else
            m.LevelsButton->object().findComponent<engine::UIButton>()->click();
        EXPECT_EQ(rig.game().AllCoins, c.coins) << "nothing paid";
        // An empty expected line begins with its terminating zero, which is how the table says
        // that no line should appear.
        EXPECT_EQ((m.*line)->object().activeSelf(), *c.line != 0);
        if (*c.line) {
            EXPECT_EQ((m.*line)->text, c.line);
        }
        rig.stage.frames(4);
        EXPECT_NE(rig.at(c.shaken).x, rest.x) << "the price shakes";
        // A full shake length on top of the four frames already run, so it is over by now. The
        // exact comparison demands that the label returns to its old place without any drift.
        rig.stage.runFor(Motion::kShakeSeconds);
        EXPECT_EQ(rig.at(c.shaken).x, rest.x) << "and comes back to rest";
        // The line stays longer than the shake but not for good: by now its whole time has passed
        // too.
        rig.stage.runFor(UiMenu::kMissingSeconds);
        EXPECT_FALSE((m.*line)->object().activeSelf());
    }
}

// Every purchase plays the unlock sound, pops what was bought and counts the coin counter of
// its screen down to the new balance (the exchange leaves its panel for the bronze coin).
TEST(UiMenu, APurchaseIsHeardAndSeenAndItsCounterCountsDown) {
    struct Case {
        const char* what;
        std::function<void(UiMenu&)> buy;
        engine::Ref<engine::UIText> UiMenu::*counter;  // null: none stays shown
        // The object that should grow and shrink back: the preview of the skin or world, or the
        // icon of the bought coin.
        std::function<engine::SceneObject&(UiMenu&)> item;
        // What remains of 2000 coins: less 550 for skin 1, less 500 for world 2, or less 1000 for
        // the exchange.
        int left;
    };
    const Case cases[] = {
        {"skin",
         [](UiMenu& m) {
             m.Characters();
             m.navigateSkins(0);
             m.UnlockSkin();
         },
         &UiMenu::SkinMyLabel,
         [](UiMenu& m) -> engine::SceneObject& { return m.SkinPreview->object(); }, 1450},
        {"world",
         [](UiMenu& m) {
             m.Levels();
             m.navigateLevels(0);
             m.startGame();
         },
         &UiMenu::LevelsMyLabel,
         [](UiMenu& m) -> engine::SceneObject& { return m.LevelsPreview->object(); }, 1500},
        {"exchange",
         [](UiMenu& m) {
             m.Buy1br();
             m.BuyBronze();
         },
         nullptr, [](UiMenu& m) -> engine::SceneObject& { return *m.boughtIcon; }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRig rig;
        UiMenu& m = rig.menu();
        rig.game().IncreaseCoins(2000);
        rig.game().highScore = 120;
        rig.stage.frame();
        c.buy(m);
        EXPECT_EQ(rig.game().AllCoins, c.left);
        EXPECT_EQ(rig.lastSound(), "Audio/unlock");
        engine::UIText* counter = c.counter ? (m.*c.counter).get() : nullptr;
        std::vector<int> shown;
        // Read before any frame has passed: the balance has already dropped, but the counter must
        // still show the old 2000.
        if (counter) shown.push_back(std::stoi(counter->text));
        float biggest = 0;
        // Goes frame by frame, taking sixty to a second, and runs slightly past the end of the
        // count so that the last number is seen.
        for (double t = 0; t < CountingText::kSeconds + 0.1; t += 1.0 / 60) {
            rig.stage.frame();
            // The growth is brief, so the largest scale of all the frames is kept and judged after
            // the loop.
            biggest = std::max(biggest, c.item(m).placement().localScale().x);
            if (!counter) continue;
            const int now = std::stoi(counter->text);
            // Repeats are dropped, so the list holds only the changes. It starts with one number
            // in it, which makes back() valid here.
            if (now != shown.back()) shown.push_back(now);
        }
        EXPECT_GT(biggest, 1.1f) << "the bought item pops";
        if (counter) {
            EXPECT_EQ(shown.front(), 2000) << "counts from the old balance";
            EXPECT_EQ(shown.back(), c.left);
            // At least four different numbers, so at least two between the old balance and the new
            // one; a counter that jumped would leave two in all.
            EXPECT_GT(shown.size(), 3u) << "through numbers between";
            // Sorted when read backwards means that the number never rises on its way down.
            EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
        }
        EXPECT_FLOAT_EQ(c.item(m).placement().localScale().x, 1) << "and settles back";
    }
}

// A rewarded video watched to its end while the skins screen is open: the counter follows
// the new balance there and then, and the reward is heard.
TEST(UiMenu, ARewardPaidWhileTheSkinsScreenIsOpenCountsUpThere) {
    // The ad network is told to have a video ready at once before the game starts, so the click
    // below can open it without waiting.
    MenuRig rig(false, {},
                [] { engine::localAdNetwork()->setFill(engine::LocalAdNetwork::Fill::Instant); });
    UiMenu& m = rig.menu();
    m.Characters();
    m.navigateSkins(0);  // skin 1, 550 coins: the lock stays red after the reward
    ASSERT_EQ(rig.text(&UiMenu::SkinMyLabel), "0");
    m.RewardBut2->findComponent<engine::UIButton>()->click();
    ASSERT_TRUE(engine::localAdNetwork()->isVideoShown());
    // Plays the video until the coins arrive, for 3600 frames at most, a minute at sixty a second.
    // The check after the loop tells a payment from running out of time.
    for (int i = 0; i < 60 * 60 && rig.game().AllCoins == 0; ++i) rig.stage.frame();
    ASSERT_EQ(rig.game().AllCoins, AllGameController::kRewardCoins);
    rig.stage.runFor(CountingText::kSeconds + 0.1);
    EXPECT_EQ(rig.text(&UiMenu::SkinMyLabel), std::to_string(AllGameController::kRewardCoins));
    EXPECT_EQ(rig.lastSound(), "Audio/unlock");
    EXPECT_TRUE(rig.on(&UiMenu::CharactersMenu)) << "the screen stays";
    // Labels count from one, so "2" is still skin 1: the reward redrew the counter without moving
    // the catalogue.
    EXPECT_EQ(rig.text(&UiMenu::NumberSkinLabel), "2");
}

// Under the price the exchange panel says how far the balance is, with a bar in the button's
// place; from the price on it offers the exchange. Its title clears the close button.
TEST(UiMenu, TheExchangePanelSaysWhatItNeedsAndHowFarTheBalanceIs) {
    struct Case {
        int coins;
        const char* language;
        const char* label;
        const char* missing;  // empty: the exchange button instead
        // The share of the 1000 coins already there, so 700 fills 0.7 of the bar.
        float filled;         // of the bar
    };
    const Case cases[] = {
        {0, "en", "Your coins:", "Coins missing: 1000", 0},
        {700, "en", "Your coins:", "Coins missing: 300", 0.7f},
        {999, "ru", "Ваши монеты:", "Не хватает монет: 1", 0.999f},
        {1000, "en", "Your coins:", "", 1},
        {2500, "ru", "Ваши монеты:", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        Stage::Options options;
        options.language = c.language;
        MenuRig rig(false, options);
        UiMenu& m = rig.menu();
        // Full width and left edge are measured before the panel opens, because opening it resizes
        // the bar to the balance.
        const float full = m.buy1Progress->size.x;
        const float left = m.buy1Progress->placement().localPosition().x - full / 2;
        rig.game().IncreaseCoins(c.coins);
        m.Buy1br();
        EXPECT_EQ(rig.text(&UiMenu::buy1mycoinsTitle), c.label);
        EXPECT_EQ(rig.text(&UiMenu::buy1mycoinsl), std::to_string(c.coins));
        const bool under = *c.missing != 0;
        EXPECT_EQ(rig.on(&UiMenu::BuyDoBut), !under);
        EXPECT_EQ(rig.on(&UiMenu::buy1NeedO), under);
        // At the price or above, the button has taken the bar's place, so there is no bar or
        // missing amount to check.
        if (!under) continue;
        EXPECT_EQ(rig.text(&UiMenu::buy1NeedLabel), c.missing);
        const engine::UIImage& bar = *m.buy1Progress;
        EXPECT_NEAR(bar.size.x, full * c.filled, 1e-4f);
        // The position is that of the bar's centre, so shortening it must also move it. At 700
        // coins the centre goes left by 0.15 of the full width, which keeps the left edge still.
        EXPECT_NEAR(bar.placement().localPosition().x - bar.size.x / 2, left, 1e-4f)
            << "fills from the left";
    }
    MenuRig rig;
    rig.menu().Buy1br();
    rig.stage.frame();
    const engine::Camera& camera = *engine::Camera::main();
    const engine::ScreenRect title = rig.menu().TitleBuy1bronze->rectPixels(camera);
    engine::UIElement* close = nullptr;
    // Other screens may have a button of the same name, so only one that is active together with
    // all its parents counts.
    for (auto& button : engine::findAll<engine::UIButton>())
        if (button->object().activeInHierarchy() && button->object().name() == "CloseButton")
            close = button->graphic().get();
    ASSERT_TRUE(close);
    const engine::ScreenRect x = close->rectPixels(camera);
    // Two rectangles are apart if one lies wholly above, below, left or right of the other, so a
    // single true part is enough. Touching edges are allowed.
    EXPECT_TRUE(x.min.y >= title.max.y || x.max.y <= title.min.y || x.min.x >= title.max.x ||
                x.max.x <= title.min.x)
        << "the close button covers the title";
}

}  // namespace
}  // namespace ui_menu_test
}  // namespace game

// The game's side of the games service against the engine's local service over the game's own
// catalogue: sign-in on demand, screens, posting best times, nothing sent while signed out.
#include "game/services/gp_leaderboard.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/game.h"
#include "game/services/gpgs_ids.h"

namespace game {
namespace gp_leaderboard_test {
namespace {

using engine::GamesScreen;
using engine::LogLevel;
using engine::testing::Stage;

// The stage has to stay the first member: members are initialised in the order they are declared,
// and the two references are bound to objects that are looked up once the stage exists.
struct Rig {
    Stage stage;
    engine::LocalGamesService& service;
    GPLeaderboard& games;

    // References cannot be bound later, so configure runs inside the initialiser through the comma
    // operator, before the service is looked up. The leaderboard object is looked up after that,
    // once the game is configured.
    Rig()
        : service((configure(stage.engine()), *engine::localGamesService())),
          games(*GPLeaderboard::instance()) {
        stage.frame();  // its start sets the service up
    }
    // Signs in through the service directly, passing by the game's own LogIn, so the tests start
    // from a known state. It uses up one question, which is why later checks expect timesAsked to
    // be 1. The ASSERT leaves only this method, not the test that called it.
    void signIn() {
        service.setAutoAnswer(true);
        service.signIn({});
        stage.frames(3);
        ASSERT_TRUE(service.isSignedIn());
    }
    engine::LogCapture& log() { return stage.log(); }
};

// Runs once with the player accepting and once refusing. The requested screen must wait for the
// answer, and a refusal must open nothing.
TEST(GPLeaderboard, ShowUIWithoutAPlayerSignsInFirstAndThenOpensTheScreen) {
    for (bool accept : {true, false}) {
        Rig rig;
        rig.service.setAutoAnswer(accept);
        rig.games.ShowUI(2);
        // The requested screen is kept in type while the sign-in is pending and goes back to 0
        // once the answer has come, whichever it was, so a refused request is not left over for a
        // later sign-in.
        EXPECT_EQ(rig.games.type, 2);
        EXPECT_TRUE(rig.log().contains("Not logged in"));
        // Logged before the answer arrives and also when the player refuses, so this line marks
        // the request and not its success.
        EXPECT_TRUE(rig.log().contains("Logged in"));
        // The answer arrives during these frames, not inside ShowUI.
        rig.stage.frames(3);
        EXPECT_EQ(rig.games.type, 0);
        EXPECT_EQ(rig.service.timesAsked(), 1);
        if (accept) {
            EXPECT_TRUE(rig.log().contains("Signed in!"));
            EXPECT_EQ(rig.service.openScreen(), GamesScreen::Achievements);
        } else {
            EXPECT_EQ(rig.log().count(LogLevel::Info, "Sign-in failed..."), 1);
            EXPECT_EQ(rig.service.openScreen(), GamesScreen::None);
        }
    }
}

// With a player signed in there is nothing to wait for, so the screen is checked without running a
// frame after ShowUI.
TEST(GPLeaderboard, ShowUIWhileSignedInOpensTheScreenItNamesAtOnce) {
    struct Case {
        int typpe;
        GamesScreen screen;
        // Null where no single board is expected; the check then compares with an empty name.
        const std::string* board;
    };
    // Values 1 to 4 each name a screen. The 0 and 5 lie just outside that range and must open
    // nothing, without a warning.
    for (const Case& c :
         {Case{1, GamesScreen::AllLeaderboards, nullptr},
          Case{2, GamesScreen::Achievements, nullptr},
          Case{3, GamesScreen::Leaderboard, &GPGSIds::leaderboard_world_1},
          Case{4, GamesScreen::Leaderboard, &GPGSIds::leaderboard_world_2},
          Case{0, GamesScreen::None, nullptr}, Case{5, GamesScreen::None, nullptr}}) {
        Rig rig;
        rig.signIn();
        rig.games.ShowUI(c.typpe);
        EXPECT_EQ(rig.service.openScreen(), c.screen) << c.typpe;
        EXPECT_EQ(rig.service.openBoard(), c.board ? *c.board : "") << c.typpe;
        // The one question counted is the rig's own sign-in, so ShowUI has added none.
        EXPECT_EQ(rig.service.timesAsked(), 1) << "asked again for " << c.typpe;
        EXPECT_EQ(rig.log().count(LogLevel::Warning), 0) << c.typpe;
    }
}

// Levels count from 0 and boards from 1, but not in step: level 0 goes to the world 1 board, level
// 2 to the world 2 board, and level 1 has no board.
TEST(GPLeaderboard, PostScoreSendsWorldsZeroAndTwoToTheirBoardsAndNotWorldOne) {
    struct Case {
        int level;
        // The best score expected on each board afterwards, with nullopt meaning that nothing was
        // recorded there.
        std::optional<long long> world1, world2;
    };
    for (const Case& c : {Case{0, 120, std::nullopt}, Case{2, std::nullopt, 120},
                          Case{1, std::nullopt, std::nullopt}}) {
        // A new rig for each case, so a score posted by the case before cannot appear on a board
        // that should be empty.
        Rig rig;
        rig.signIn();
        rig.games.PostScore(120, c.level);
        // The service's reply to the report is logged by the end of this frame.
        rig.stage.frame();
        EXPECT_EQ(rig.service.bestScore(GPGSIds::leaderboard_world_1), c.world1) << c.level;
        EXPECT_EQ(rig.service.bestScore(GPGSIds::leaderboard_world_2), c.world2) << c.level;
        // For level 1 the missing line shows that no report was made at all, rather than one that
        // failed.
        EXPECT_EQ(rig.log().count(LogLevel::Info, "Leaderboard update success: True"),
                  c.level == 1 ? 0 : 1)
            << c.level;
    }
}

// The failure leaves the board without a score and is logged at Info level.
TEST(GPLeaderboard, AFailedReportIsOnlyLogged) {
    Rig rig;
    rig.signIn();
    rig.service.setFailReports(true);
    rig.games.PostScore(77, 0);
    rig.stage.frame();
    EXPECT_EQ(rig.log().count(LogLevel::Info, "Leaderboard update success: False"), 1);
    EXPECT_EQ(rig.service.bestScore(GPGSIds::leaderboard_world_1), std::nullopt);
}

// Goes through signed out, signed in and signed out again in one rig, since the game's side has to
// follow the current state and not the one it started with.
TEST(GPLeaderboard, NothingIsSentWhileSignedOutAndLogInWhileSignedInAsksNothing) {
    Rig rig;
    rig.games.PostScore(120, 0);
    rig.games.PostScore(120, 2);
    rig.stage.frame();
    // The service gives this warning when a request reaches it without a player. Neither the
    // warning nor a reply in the log means that the game held both scores back itself.
    EXPECT_EQ(rig.log().count(LogLevel::Warning, "nobody is signed in"), 0) << "a request was made";
    EXPECT_EQ(rig.log().count(LogLevel::Info, "Leaderboard update success"), 0);

    rig.signIn();
    // Cleared so that the checks below see only what LogIn writes.
    rig.log().clear();
    rig.games.LogIn();
    rig.stage.frames(2);
    // With a player already signed in, LogIn logs this line in place of a new request, and
    // timesAsked stays at the 1 from the rig's sign-in.
    EXPECT_EQ(rig.log().count(LogLevel::Info, "Error login"), 1);
    EXPECT_FALSE(rig.log().contains("Logged in"));
    EXPECT_EQ(rig.service.timesAsked(), 1);

    rig.games.OnLogOut();
    EXPECT_FALSE(rig.service.isSignedIn());
    // Logging out took effect at once, so this score is held back just as the first two were.
    rig.games.PostScore(99, 0);
    rig.stage.frame();
    EXPECT_EQ(rig.log().count(LogLevel::Warning, "nobody is signed in"), 0);
}

// Here the request comes from the start-up scene and not from a test's call. No automatic answer
// is set, so the question is still open after the first frame and can be declined by hand.
TEST(GPLeaderboard, TheGameWideControllersStartAsksThePlayerToSignIn) {
    Stage stage;
    configure(stage.engine());
    ASSERT_TRUE(stage.engine().scenes().loadNow(0));
    engine::LocalGamesService& service = *engine::localGamesService();
    stage.frame();
    EXPECT_TRUE(stage.log().contains("Logged in"));
    EXPECT_TRUE(service.isAskingToSignIn());
    stage.input().pressBack();  // "Not now"
    // Time for the refusal to reach the game and be logged.
    stage.frames(2);
    EXPECT_EQ(stage.log().count(LogLevel::Info, "Sign-in failed..."), 1);
    EXPECT_FALSE(service.isSignedIn());
    EXPECT_EQ(stage.engine().scenes().currentBuildIndex(), 1);  // the menu came all the same
}

// Checks the constants and the catalogue against each other in both directions: each constant must
// be found, and the sizes at the end leave no room for further entries.
TEST(GPGSIds, EveryIdIsInTheGamesCatalogueOnceWithTextsInBothLanguages) {
    std::string error;
    // Reads the catalogue file directly, without a stage. If loading fails, the error text is
    // printed with the failed assertion.
    auto catalogue = engine::loadGamesCatalogue(
        resourcesFolder() / engine::LocalGamesService::kCatalogueFile, error);
    ASSERT_TRUE(catalogue) << error;
    // Kept by hand: a new achievement has to be added here as well as to the catalogue, and the
    // totals at the end raised with it.
    const std::vector<const std::string*> achievements = {
        &GPGSIds::achievement_stay_alive_50_seconds,
        &GPGSIds::achievement_stay_alive_100_seconds,
        &GPGSIds::achievement_stay_alive_150_seconds,
        &GPGSIds::achievement_stay_alive_200_seconds,
        &GPGSIds::achievement_stay_alive_250_seconds,
        &GPGSIds::achievement_stay_alive_300_seconds,
        &GPGSIds::achievement_stay_alive_400_seconds,
        &GPGSIds::achievement_stay_alive_500_seconds,
        &GPGSIds::achievement_stay_alive_666_seconds,
        &GPGSIds::achievement_win_200_coins,
        &GPGSIds::achievement_win_500_coins,
        &GPGSIds::achievement_win_1000_coins,
        &GPGSIds::achievement_spend_200_coins,
        &GPGSIds::achievement_spend_500_coins,
        &GPGSIds::achievement_spend_1000_coins,
        &GPGSIds::achievement_spend_1500_coins,
        &GPGSIds::achievement_unlock_first_world_boss,
        &GPGSIds::achievement_unlock_world_2,
        &GPGSIds::achievement_unlock_new_character,
        &GPGSIds::achievement_unlock_2_characters,
        &GPGSIds::achievement_unlock_4_characters,
        &GPGSIds::achievement_slowmo,
        &GPGSIds::achievement_collect_bronze_coin,
        &GPGSIds::achievement_collect_2_bronze_coins,
        &GPGSIds::achievement_collect_5_bronze_coins,
        &GPGSIds::achievement_collect_10_bronze_coins,
        &GPGSIds::achievement_one_live__one_love,
        &GPGSIds::achievement_tragedy_cause,
        &GPGSIds::achievement_meet_boss_of_first_world,
        &GPGSIds::achievement_beat_first_boss,
        &GPGSIds::achievement_help_your_brothers,
        &GPGSIds::achievement_destroy_enemy_with_shield,
        &GPGSIds::achievement_beat_enemy_with_projectile,
        &GPGSIds::achievement_shoot_them_selfs,
        &GPGSIds::achievement_destroy_shooter_tower,
        &GPGSIds::achievement_beat_enemy_in_slowmo,
        &GPGSIds::achievement_beat_shooter_enemy,
        &GPGSIds::achievement_beat_cager_enemy,
        &GPGSIds::achievement_speed_up_time,
        &GPGSIds::achievement_let_your_self_caged,
        &GPGSIds::achievement_set_free_your_brothers,
        &GPGSIds::achievement_shield_enemy,
    };
    // Gathers the ids of all three kinds, so an id shared between, say, an achievement and an
    // event is noticed too.
    std::set<std::string> ids;
    for (const std::string* id : achievements) {
        EXPECT_TRUE(catalogue->achievement(*id)) << *id;
        ids.insert(*id);
    }
    for (const std::string* id : {&GPGSIds::leaderboard_world_1, &GPGSIds::leaderboard_world_2}) {
        EXPECT_TRUE(catalogue->leaderboard(*id)) << *id;
        ids.insert(*id);
    }
    for (const std::string* id : {&GPGSIds::event_maining, &GPGSIds::event_spending}) {
        EXPECT_TRUE(catalogue->event(*id)) << *id;
        ids.insert(*id);
    }
    // 42 achievements, 2 leaderboards and 2 events make 46. Since a set keeps equal ids once, a
    // single shared id would bring this down to 45.
    EXPECT_EQ(ids.size(), 46u) << "two constants share an id";
    // Nothing in the catalogue that the game cannot name.
    EXPECT_EQ(catalogue->achievements.size(), 42u);
    EXPECT_EQ(catalogue->leaderboards.size(), 2u);
    EXPECT_EQ(catalogue->events.size(), 2u);
}

}  // namespace
}  // namespace gp_leaderboard_test
}  // namespace game

// The game-wide controller's adverts on the real scenes and the local advert network: the
// reward date's text and its restore, the reward handed over to the main thread, and the
// banner and interstitial around a run's end.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/assert.h"
#include "engine/services/local_ad_network.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/reward_date.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace adverts_test {
namespace {

using engine::LocalAdNetwork;
using engine::testing::Stage;

// Sets only the language and leaves the other options at their defaults. The date functions take
// no language argument, so a stage built from these options has to exist before either is called.
Stage::Options inLanguage(const char* language) {
    Stage::Options options;
    options.language = language;
    return options;
}

// Each case is checked in both directions, so a change of format that only one of formatLocalTime
// and parseLocalTime follows fails here.
TEST(RewardDate, TextIsTheCulturesGeneralFormAndReadsBackOnlyInIt) {
    struct Case {
        const char* language;
        LocalTime moment;
        const char* text;
    };
    // The moments sit at the edges of the 12-hour clock: 0:05:09 is written 12:05:09 AM and noon
    // is 12:00:00 PM. English pads neither month nor day, while Russian pads both to two digits
    // but leaves the hour bare, as in 0:05:09.
    const Case cases[] = {
        {"en", localMoment(2024, 2, 29, 0, 5, 9), "2/29/2024 12:05:09 AM"},
        {"en", localMoment(2023, 12, 31, 23, 59, 59), "12/31/2023 11:59:59 PM"},
        {"en", localMoment(2024, 7, 1, 12, 0, 0), "7/1/2024 12:00:00 PM"},
        {"ru", localMoment(2024, 2, 29, 0, 5, 9), "29.02.2024 0:05:09"},
        {"ru", localMoment(2023, 12, 31, 23, 59, 59), "31.12.2023 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Stage stage(inLanguage(c.language));
        EXPECT_EQ(formatLocalTime(c.moment), c.text);
        EXPECT_EQ(parseLocalTime(c.text), c.moment);
    }
    Stage english(inLanguage("en"));
    // Each text breaks one thing: the Russian form, a 30th of February, a month 13, an hour 13
    // beside PM, a missing AM or PM, then no date at all.
    for (const char* bad : {"29.02.2024 0:05:09", "2/30/2024 1:00:00 AM", "13/1/2024 1:00:00 AM",
                            "2/29/2024 13:05:09 PM", "2/29/2024 12:05:09", "", "garbage"})
        EXPECT_FALSE(parseLocalTime(bad)) << bad;
    // The English stage is still alive here, so the refusal of a text it would accept shows that
    // the stage built last decides the language.
    Stage russian(inLanguage("ru"));
    EXPECT_FALSE(parseLocalTime("2/29/2024 12:05:09 AM"));
    EXPECT_FALSE(parseLocalTime("29.02.2024 24:00:00"));
}

// The clock stands at 10:00:00, so a saved 10:02:00 is two minutes ahead and the reward is not
// available, while 9:59:59 has passed and it is. A text that cannot be read counts as available,
// so a damaged save does not keep the reward locked.
TEST(RewardDate, ASavedDateIsRestoredAndOneThatDoesNotReadCountsAsAvailable) {
    const LocalTime now = localMoment(2024, 5, 1, 10, 0, 0);
    struct Case {
        const char* language;
        std::string saved;
        bool available;
    };
    const Case cases[] = {
        {"en", "5/1/2024 10:02:00 AM", false},
        {"en", "5/1/2024 9:59:59 AM", true},
        {"ru", "01.05.2024 10:02:00", false},
        // Written before the device's culture changed, or damaged.
        {"ru", "5/1/2024 10:02:00 AM", true},
        {"en", "01.05.2024 10:02:00", true},
        {"en", "not a date", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language + (" " + c.saved));
        Stage stage(inLanguage(c.language));
        // The clock and the saved date must be in place before the game starts, because the
        // start-up restores the date and logs the outcome.
        localClock().set(now);
        SPlayerPrefs::SetString("REWARDDATE", c.saved);
        // A shortcut that fits this table only: the culture's own separator marks a readable date.
        // A text with the right separator but an impossible date, such as 13/1/2024 in English,
        // would be taken for readable here.
        const bool readable = c.saved.find(c.language[0] == 'r' ? '.' : '/') != std::string::npos;
        if (!readable) stage.log().expect(engine::LogLevel::Warning, "is not a date here");
        testing::startGameIn(stage, AllGameController::kMenuScene);
        stage.frame();  // the refused sign-in's answer
        AllGameController& game = *AllGameController::instance();
        EXPECT_EQ(game.RewardAvailable(), c.available);
        EXPECT_TRUE(stage.log().contains(c.available ? "True" : "False"));
        // An unreadable date gives exactly one warning naming its key, and the " STAR" line is
        // logged only when the date was read.
        EXPECT_EQ(stage.log().count(engine::LogLevel::Warning, "REWARDDATE"), readable ? 0 : 1);
        EXPECT_EQ(stage.log().contains(" STAR"), readable);
        // The start-up went on: the menu is open.
        EXPECT_EQ(stage.engine().scenes().currentBuildIndex(), AllGameController::kMenuScene);
    }
}

TEST(RewardedVideo, ARewardFromAnotherThreadIsPaidOnTheMainThreadAtTheNextFrame) {
    // Makes a failed assertion throw, so that the refusal further down can be caught and checked.
    engine::ScopedThrowingAsserts asserts;
    Stage stage;
    engine::localAdNetwork()->setFill(LocalAdNetwork::Fill::Instant);
    testing::startGameIn(stage, AllGameController::kMenuScene);
    AllGameController& game = *AllGameController::instance();

    // Joining at once means the handler has returned before the checks below, so the zero balances
    // show that it only queued the reward.
    std::thread([&] { game.rewardHandler()({"coins", 2.5}); }).join();
    EXPECT_EQ(game.AllCoins, 0);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 0);
    stage.frame();
    // The network reported 2.5 but the balance goes from 0 to 30: the reported amount appears in
    // the log line and is not what is paid.
    EXPECT_EQ(game.AllCoins, 30);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 30);
    EXPECT_TRUE(
        stage.log().contains("HandleRewardBasedVideoRewarded event received for 2.5 coins"));
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);

    // Paid straight from the network's thread, the balance would race the frame: refused.
    bool refused = false;
    // The catch has to be inside the thread's function, since an exception leaving it would end
    // the program. The flag is read only after the join, so a plain bool is enough.
    std::thread([&] {
        try {
            game.HandleRewardBasedVideoRewarded({"coins", 1});
        } catch (const engine::AssertionFailure&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
    // One more frame shows that the refused call left nothing queued to be paid later.
    stage.frame();
    EXPECT_EQ(game.AllCoins, 30);
}

struct RunRig {
    Stage stage;
    bool fills;  // whether adverts come at all
    // The fill is chosen before the scene starts, so that adverts requested during the start
    // already meet it.
    explicit RunRig(LocalAdNetwork::Fill fill = LocalAdNetwork::Fill::Instant)
        : fills(fill != LocalAdNetwork::Fill::None) {
        engine::localAdNetwork()->setFill(fill);
        testing::startGameIn(stage, 2);
        stage.frame();
    }
    LocalAdNetwork& ads() { return *engine::localAdNetwork(); }
    // Looked up on every call rather than kept, so the rig holds no reference to a controller from
    // before a restart.
    GameStateController& controller() { return *GameStateController::instance(); }
    // Ends the run and waits out the delay; whether the end showed an interstitial.
    bool endRun() {
        // The log is cleared first, otherwise lines from an earlier run's end would satisfy the
        // checks below.
        stage.log().clear();
        controller().OnGameOver();
        EXPECT_EQ(ads().isBannerShown(), fills);
        // The banner is up as soon as the run ends, but the interstitial is decided only after
        // gameOverDelay; the extra 0.1 carries the clock past it.
        stage.runFor(controller().gameOverDelay + 0.1);
        EXPECT_TRUE(stage.log().contains("Showing inter"));
        const bool shown = ads().isInterstitialShown();
        // The two outcomes exclude each other: either an advert is shown and no new one is
        // requested, or none is shown and one is requested for a later end.
        EXPECT_EQ(stage.log().contains("isiTrue"), shown);
        EXPECT_EQ(stage.log().contains("Loading inter ad"), !shown);
        EXPECT_EQ(ads().isBannerShown(), fills);
        if (shown) {
            // The advert is left up past kCloseAfter before it is closed, and the frame after that
            // lets the game go on before the next restart.
            stage.runFor(LocalAdNetwork::kCloseAfter + 0.1);
            ads().close();
            stage.frame();
        }
        return shown;
    }
    // The banner must be gone as soon as OnRestart returns, before any frame. The two frames then
    // let the new run begin, so that endRun can follow directly.
    void restart() {
        controller().OnRestart();
        EXPECT_FALSE(ads().isBannerShown());
        stage.frames(2);
    }
};

// The first end finds nothing loaded and asks for an advert, the second shows it without asking
// again, so the third is empty once more and the fourth shows one. This holds even with an instant
// fill, because the request comes only after the attempt to show.
TEST(RunAdverts, RunsEndsTakeTurnsAtShowingAnInterstitialAndAskingForOne) {
    RunRig run;
    EXPECT_FALSE(run.ads().isBannerShown());
    EXPECT_FALSE(run.endRun());
    run.restart();
    EXPECT_TRUE(run.endRun());
    run.restart();
    EXPECT_FALSE(run.endRun());
    run.restart();
    EXPECT_TRUE(run.endRun());
}

TEST(RunAdverts, WithNothingLoadedShowInterReturnsFalseAndStillLogs) {
    RunRig run(LocalAdNetwork::Fill::None);
    AllGameController& game = *AllGameController::instance();
    // An explicit request, so that ShowInter fails because nothing came and not because nothing
    // was asked for.
    game.LoadInter();
    EXPECT_FALSE(game.ShowInter());
    EXPECT_TRUE(run.stage.log().contains("Showing inter"));
    EXPECT_FALSE(run.endRun());
    run.restart();
    // Without a fill the turns never start: the second end, which shows an advert in the test
    // above, shows none here.
    EXPECT_FALSE(run.endRun());
}

// No frame passes between the calls and the checks, so pausing and resuming must switch the banner
// themselves.
TEST(RunAdverts, TheBannerIsUpWhilePausedAndDownWhilePlaying) {
    RunRig run;
    run.controller().OnPause();
    EXPECT_TRUE(run.ads().isBannerShown());
    run.controller().OnResume();
    EXPECT_FALSE(run.ads().isBannerShown());
}

}  // namespace
}  // namespace adverts_test
}  // namespace game

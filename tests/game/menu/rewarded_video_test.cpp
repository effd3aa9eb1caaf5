// The menu's rewarded-video buttons on the real menu scene and the local advert network: when
// they show, what a completed video pays, and the wait after one, also across a restart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/core/assert.h"
#include "engine/scene/scene_object.h"
#include "engine/services/local_ad_network.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "game/core/s_player_prefs.h"
#include "game/menu/ui_menu.h"
#include "game/run/all_game_controller.h"
#include "game/run/reward_date.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace rewarded_video_test {
namespace {

using engine::LocalAdNetwork;
using engine::testing::Stage;

// A moment two minutes before midnight, so the wait runs into the next day.
const LocalTime kStart = localMoment(2024, 3, 9, 23, 58, 0);

// Boots the menu scene with a chosen data folder, advert fill and date; the tests then call
// UiMenu's methods or click its buttons directly. Two clocks matter: stage time loads and plays
// videos, while the local clock, set against the stored REWARDDATE, decides whether the buttons
// are offered. A video is therefore passed with runFor() and a wait with localClock().advance().
struct Menu {
    Stage stage;
    explicit Menu(Stage::Options options = {},
                  LocalAdNetwork::Fill fill = LocalAdNetwork::Fill::Instant, LocalTime now = kStart)
        : stage(options) {
        engine::localAdNetwork()->setFill(fill);
        localClock().set(now);
        testing::startGameIn(stage, AllGameController::kMenuScene);
        stage.frame();
    }
    UiMenu& menu() { return *engine::findFirst<UiMenu>(); }
    AllGameController& game() { return *AllGameController::instance(); }
    LocalAdNetwork& ads() { return *engine::localAdNetwork(); }
    bool buttonsShown() {
        bool one = menu().RewardBut1->activeSelf(), two = menu().RewardBut2->activeSelf();
        EXPECT_EQ(one, two) << "the two buttons show together";
        return one && two;
    }
};

TEST(RewardedVideo, AFreshInstallOffersAVideoThatPaysAndThenWaitsAcrossARestart) {
    Stage::Options options;
    // The process id keeps test runs side by side out of each other's saves. Both Menus below use
    // this folder, and the first is destroyed before the second is built, which is what makes it a
    // restart.
    options.dataFolder =
        std::filesystem::temp_directory_path() / ("redrun-reward-" + std::to_string(getpid()));
    {
        Menu m(options);
        EXPECT_EQ(SPlayerPrefs::GetString("REWARDDATE", "0"), "0");
        EXPECT_TRUE(m.game().ToReward);
        m.menu().Levels();
        ASSERT_TRUE(m.buttonsShown());

        // The button as the player presses it, through the scene's binding.
        m.menu().RewardBut2->findComponent<engine::UIButton>()->click();
        ASSERT_TRUE(m.ads().isVideoShown());
        // The date is saved when the video is shown, not when it pays, so the wait counts from the
        // press.
        EXPECT_EQ(SPlayerPrefs::GetString("REWARDDATE", "0"),
                  formatLocalTime(kStart + AllGameController::kRewardWait));
        m.stage.runFor(LocalAdNetwork::kVideoLength + 0.1);
        EXPECT_FALSE(m.ads().isVideoShown());
        EXPECT_EQ(m.game().AllCoins, 30);
        EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 30);

        // The screen shown keeps its buttons; the next opening of either screen hides them.
        EXPECT_TRUE(m.buttonsShown());
        m.menu().Characters();
        EXPECT_FALSE(m.buttonsShown());
        m.menu().Levels();
        EXPECT_FALSE(m.buttonsShown());
    }
    {
        // 249 is still inside the wait counted from kStart, and the advance(2) below takes the
        // clock past its end, so the two openings close in on that moment from both sides.
        Menu second(options, LocalAdNetwork::Fill::Instant, kStart + 249);
        EXPECT_TRUE(second.stage.log().contains(" STAR"));
        EXPECT_FALSE(second.game().ToReward);
        EXPECT_EQ(second.game().AllCoins, 30);
        second.menu().Levels();
        EXPECT_FALSE(second.buttonsShown());
        localClock().advance(2);
        second.menu().Characters();
        EXPECT_TRUE(second.buttonsShown());
    }
    std::filesystem::remove_all(options.dataFolder);
}

TEST(RewardedVideo, ClosingTheVideoEarlyPaysNothingButTheWaitHasBegun) {
    Menu m;
    m.menu().Characters();
    m.menu().showRewardedVideo();
    m.stage.runFor(LocalAdNetwork::kVideoLength - 1);
    m.ads().close();
    // One second of video was left, so 1.5 s runs half a second past where it would have ended and
    // would catch a payment that came late.
    m.stage.runFor(1.5);
    EXPECT_EQ(m.game().AllCoins, 0);
    m.menu().Levels();
    EXPECT_FALSE(m.buttonsShown());
    // Asking again within the wait shows nothing.
    m.menu().showRewardedVideo();
    EXPECT_FALSE(m.ads().isVideoShown());
    EXPECT_TRUE(m.stage.log().contains("Not showing REWARD"));
}

TEST(RewardedVideo, WithNothingLoadedShowRewardChangesAndSavesNothing) {
    Menu m({}, LocalAdNetwork::Fill::None);
    m.menu().Levels();
    EXPECT_TRUE(m.buttonsShown());  // offered by the date, whether or not a video came
    m.menu().showRewardedVideo();
    EXPECT_TRUE(m.stage.log().contains("Showing REWARD"));
    EXPECT_FALSE(m.ads().isVideoShown());
    EXPECT_TRUE(m.game().ToReward);
    // Getting the fallback back shows that the key was never written; a fallback of "0" would also
    // match a stored "0".
    EXPECT_EQ(SPlayerPrefs::GetString("REWARDDATE", "absent"), "absent");
    m.stage.runFor(LocalAdNetwork::kVideoLength + 0.1);
    EXPECT_EQ(m.game().AllCoins, 0);
    m.menu().Characters();
    EXPECT_TRUE(m.buttonsShown());
}

TEST(RewardedVideo, TheRewardComesFromTheNetworksThreadAndIsCountedOnTheNextFrame) {
    engine::ScopedThrowingAsserts asserts;
    std::atomic<std::thread::id> paidOn;  // outlives the stage and the network's thread
    Menu m;
    // The handler notes which thread calls it. The value is atomic because the network's thread
    // writes it while the test's thread reads it.
    m.ads().rewardedVideo().addRewardHandler(
        [&paidOn](const engine::AdReward&) { paidOn = std::this_thread::get_id(); });
    m.menu().Levels();
    m.menu().RewardBut1->findComponent<engine::UIButton>()->click();
    ASSERT_TRUE(m.ads().isVideoShown());
    while (m.ads().isVideoShown()) m.stage.frame();
    // The loop above ends on the frame that closes the video. The reward has still to reach the
    // game's own thread, which counts and saves it in the next frame.
    EXPECT_EQ(m.game().AllCoins, 0) << "not on the frame the video closed";
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 0);
    m.stage.frame();
    EXPECT_NE(paidOn.load(), std::this_thread::get_id());
    EXPECT_EQ(m.game().AllCoins, AllGameController::kRewardCoins);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), AllGameController::kRewardCoins);
    EXPECT_TRUE(m.stage.log().contains("HandleRewardBasedVideoRewarded event received"));
}

TEST(RewardedVideo, AVideoThatPaidNothingIsFollowedByTheNextOne) {
    // Both cases end with a video offered and paid, but start from different failures: a skipped
    // video leaves a saved date to wait out, while a missing one saves no date and needs another
    // request.
    for (bool skipped : {true, false}) {
        SCOPED_TRACE(skipped ? "skipped" : "no video came");
        // A network that has no video at first, then fills again, as a phone back online.
        Menu m({}, skipped ? LocalAdNetwork::Fill::Delayed : LocalAdNetwork::Fill::None);
        m.ads().setFill(LocalAdNetwork::Fill::Delayed);
        // Long enough for a delayed video to arrive in the skipped case. In the other, the change
        // of fill alone brings none, as the click below shows.
        m.stage.runFor(LocalAdNetwork::kLoadDelay + 0.1);
        m.menu().Levels();
        ASSERT_TRUE(m.buttonsShown());
        if (skipped) {
            m.menu().RewardBut1->findComponent<engine::UIButton>()->click();
            ASSERT_TRUE(m.ads().isVideoShown());
            m.stage.runFor(1);
            m.ads().close();
            EXPECT_FALSE(m.ads().isVideoShown());
            localClock().advance(AllGameController::kRewardWait + 1);
        } else {
            m.menu().RewardBut1->findComponent<engine::UIButton>()->click();
            EXPECT_FALSE(m.ads().isVideoShown()) << "none has come yet";
            // No date was saved, so the local clock stays put. kRewardRetry of stage time lets the
            // game ask again, and the load delay after the branch lets that video arrive.
            m.stage.runFor(AllGameController::kRewardRetry);
        }
        m.stage.runFor(LocalAdNetwork::kLoadDelay + 0.1);
        m.menu().Characters();
        ASSERT_TRUE(m.buttonsShown());
        m.menu().RewardBut2->findComponent<engine::UIButton>()->click();
        EXPECT_TRUE(m.ads().isVideoShown()) << "the buttons offer a video that is there";
        m.stage.runFor(LocalAdNetwork::kVideoLength + 0.1);
        // Exactly one reward, so the first attempt added nothing.
        EXPECT_EQ(m.game().AllCoins, AllGameController::kRewardCoins);
    }
}

}  // namespace
}  // namespace rewarded_video_test
}  // namespace game

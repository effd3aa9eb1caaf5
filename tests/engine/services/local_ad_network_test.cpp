/*
 * Plays banners, interstitials and rewarded videos on a stage, frame by frame, and checks when
 * they load, appear, close and pay. A test builds an AdvertRig, sets how loads are filled, loads
 * and shows an advert, then steps frames and reads the outcome from the network's queries, the
 * held input, the texts on screen and the log. An advert has to be loaded before it can appear,
 * and a shown interstitial or video is used up. Rewards come on another thread once the video has
 * closed, so reward handlers share atomics with the test or pass their work to the main thread,
 * where a later frame runs it.
 */
#include "engine/services/local_ad_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/stage.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace engine {
namespace local_ad_network_test {
namespace {

using Fill = LocalAdNetwork::Fill;

// Members are initialised in the order they are declared, so the stage is up before
// localAdNetwork() is asked for the network. The rig holds a reference and does not own the
// network. Adverts that a test declares after the rig are destroyed before it.
struct AdvertRig {
    testing::Stage stage;
    LocalAdNetwork& network = *localAdNetwork();

    // Press and lift at the centre of a rectangle, a frame each.
    void tap(const ScreenRect& r) {
        stage.input().press(r.centre());
        stage.frame();
        stage.input().release();
        stage.frame();
    }
    // Whether an interface text with exactly this text is on screen.
    bool showsText(const std::string& text) {
        // The text must match whole and be active and enabled, so a hidden text that still exists
        // does not count.
        for (auto& t : stage.engine().findAll<UIText>())
            if (t->text == text && t->isActiveAndEnabled()) return true;
        return false;
    }
};

// One kind of advert, loaded and queried the same way.
struct Kind {
    const char* name;
    std::function<std::function<bool()>(AdvertRig&)> load;  // loads, gives isLoaded
};

// Each entry starts a load and returns a query for it, so one test can run the same checks on all
// three kinds. The names are also matched against the network's log, so they must keep its
// wording.
const Kind kKinds[] = {
    {"banner",
     [](AdvertRig& rig) {
         // A std::function needs a copyable callable, which rules out capturing a unique pointer.
         // The shared pointer also keeps the banner alive after this function returns, for as long
         // as the query exists.
         auto banner = std::shared_ptr<BannerAd>(
             rig.network.createBanner("unit-b", AdSize::SmartBanner, AdPosition::Top));
         banner->load(rig.network.defaultRequest());
         return std::function<bool()>([banner] { return banner->isLoaded(); });
     }},
    {"interstitial",
     [](AdvertRig& rig) {
         auto inter = std::shared_ptr<InterstitialAd>(rig.network.createInterstitial("unit-i"));
         inter->load(rig.network.defaultRequest());
         return std::function<bool()>([inter] { return inter->isLoaded(); });
     }},
    {"rewarded video",
     [](AdvertRig& rig) {
         RewardedVideo& video = rig.network.rewardedVideo();
         video.load(rig.network.defaultRequest(), "unit-r");
         // The video belongs to the network, so a reference is enough, but the query must not be
         // used after the rig is gone.
         return std::function<bool()>([&video] { return video.isLoaded(); });
     }},
};

// Three fresh rigs for each kind: the default delayed fill, an instant fill and no fill.
TEST(LocalAdNetwork, LoadsFillAfterTheDelayAtOnceOrNeverAsSet) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        {
            AdvertRig rig;
            // Adverts come while the run is over: a stopped clock does not hold them up.
            rig.stage.clock().setTimeScale(0);
            auto loaded = kind.load(rig);
            EXPECT_FALSE(loaded());
            // Checked 0.05 s before the delay is up, then, after another 0.1 s, about 0.05 s past
            // it.
            rig.stage.runFor(LocalAdNetwork::kLoadDelay - 0.05);
            EXPECT_FALSE(loaded());
            rig.stage.runFor(0.1);
            EXPECT_TRUE(loaded());
        }
        {
            AdvertRig rig;
            rig.network.setFill(Fill::Instant);
            // The query is called straight away with no frame stepped, so an instant fill has to
            // be complete inside load().
            EXPECT_TRUE(kind.load(rig)());
        }
        {
            AdvertRig rig;
            rig.network.setFill(Fill::None);
            auto loaded = kind.load(rig);
            rig.stage.runFor(3);
            EXPECT_FALSE(loaded());
            // For the last kind, for example, the text looked for is "no rewarded video".
            EXPECT_TRUE(rig.stage.log().contains(std::string("no ") + kind.name));
        }
    }
}

// Showing adverts whose loads were not filled must have no effect, and must not take the input
// from the scene either.
TEST(LocalAdNetwork, UnloadedAdvertsShowNothing) {
    AdvertRig rig;
    rig.network.setFill(Fill::None);
    auto banner = rig.network.createBanner("b", AdSize::SmartBanner, AdPosition::Top);
    auto inter = rig.network.createInterstitial("i");
    banner->load({});
    inter->load({});
    rig.network.rewardedVideo().load({}, "r");
    banner->show();
    inter->show();
    rig.network.rewardedVideo().show();
    rig.stage.frames(3);
    EXPECT_FALSE(rig.network.isBannerShown());
    EXPECT_FALSE(rig.network.isInterstitialShown());
    EXPECT_FALSE(rig.network.isVideoShown());
    EXPECT_FALSE(rig.stage.input().isHeld());
}

// show() comes before the load is complete and is not repeated: the banner has to appear by itself
// once it is loaded.
TEST(LocalAdNetwork, BannerIsAStripAtTheTopWhileShownAndLoaded) {
    AdvertRig rig;
    auto banner = rig.network.createBanner("b", AdSize::SmartBanner, AdPosition::Top);
    banner->load({});
    banner->show();
    EXPECT_FALSE(rig.network.isBannerShown()) << "on screen only once loaded";
    rig.stage.runFor(LocalAdNetwork::kLoadDelay + 0.05);
    ASSERT_TRUE(rig.network.isBannerShown());
    EXPECT_TRUE(rig.showsText("RED RUN"));

    // The strip spans the screen's width along its top edge, in screen space.
    const ScreenRect strip = rig.network.layout().banner(AdSize::SmartBanner, AdPosition::Top);
    // The stage's screen is 1080 by 1920 here and y grows upwards, so the top edge is at max.y.
    EXPECT_FLOAT_EQ(strip.max.y, 1920);
    EXPECT_FLOAT_EQ(strip.size().x, 1080);
    EXPECT_GT(strip.size().y, 0);
    bool stripFound = false;
    // The strip is recognised by its shape: full width, under 400 high, in screen space and
    // blocking touches.
    for (auto& image : rig.stage.engine().findAll<UIImage>())
        if (image->space == UiSpace::Screen && image->size.x == 1080 && image->blocksTouches &&
            image->size.y < 400)
            stripFound = true;
    EXPECT_TRUE(stripFound);
    // A banner does not take the input from the scene.
    EXPECT_FALSE(rig.stage.input().isHeld());

    // Hiding keeps the loaded advert, so a later show() needs no new load. After destroy() below,
    // show() does nothing.
    banner->hide();
    rig.stage.frame();
    EXPECT_FALSE(rig.network.isBannerShown());
    EXPECT_FALSE(rig.showsText("RED RUN"));
    // Shown again at once: it is still loaded.
    banner->show();
    EXPECT_TRUE(rig.network.isBannerShown());

    banner->destroy();
    banner->show();
    rig.stage.frame();
    EXPECT_FALSE(rig.network.isBannerShown());
    EXPECT_FALSE(rig.showsText("RED RUN"));
}

TEST(LocalAdNetwork, BannerGoesWithItsOwnerAndSurvivesSceneLoads) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    auto banner = rig.network.createBanner("b", AdSize::Banner, AdPosition::Bottom);
    banner->load({});
    banner->show();
    // An empty scene replaces the running one, so the banner's text can still be found only if its
    // objects outlive scene loads.
    ASSERT_TRUE(rig.stage.loadSceneText(R"({"objects": []})"));
    rig.stage.frame();
    EXPECT_TRUE(rig.showsText("RED RUN"));
    // Dropping the owning pointer is enough to remove the banner, with no call to hide() or
    // destroy(). The frame after it lets the objects go.
    banner.reset();
    rig.stage.frame();
    EXPECT_FALSE(rig.showsText("RED RUN"));
    EXPECT_FALSE(rig.network.isBannerShown());
}

TEST(LocalAdNetwork, InterstitialClosesOnlyAfterTwoSeconds) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    // With the game clock stopped, the close button can appear only if the wait is counted in
    // unscaled time.
    rig.stage.clock().setTimeScale(0);  // shown when a run is over
    auto inter = rig.network.createInterstitial("i");
    inter->load({});
    inter->show();
    ASSERT_TRUE(rig.network.isInterstitialShown());
    EXPECT_FALSE(inter->isLoaded()) << "a shown advert is used up";
    EXPECT_TRUE(rig.stage.input().isHeld());
    EXPECT_FALSE(rig.showsText("Close"));

    // Neither the button's place, the back key nor a close call ends it early.
    const ScreenRect close = rig.network.layout().close;
    // Stops 0.2 s short of the button. The tap and the back key take four more frames, which must
    // fit into that rest: at 60 frames a second they take about 0.07 s. The 0.2 s run further down
    // then passes the limit.
    rig.stage.runFor(LocalAdNetwork::kCloseAfter - 0.2);
    rig.tap(close);
    rig.stage.input().pressBack();
    rig.stage.frames(2);
    rig.network.close();
    EXPECT_TRUE(rig.network.isInterstitialShown());
    EXPECT_FALSE(rig.network.canClose());
    EXPECT_FALSE(rig.showsText("Close"));

    rig.stage.runFor(0.2);
    EXPECT_TRUE(rig.network.canClose());
    EXPECT_TRUE(rig.showsText("Close"));
    rig.tap(close);
    EXPECT_FALSE(rig.network.isInterstitialShown());
    EXPECT_FALSE(rig.stage.input().isHeld());
    EXPECT_FALSE(rig.showsText("Close"));
}

// The back key was ignored in the test before, when pressed too early. Here it comes 0.1 s after
// the button is due.
TEST(LocalAdNetwork, BackKeyClosesTheInterstitialOnceItsButtonIsThere) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    auto inter = rig.network.createInterstitial("i");
    inter->load({});
    inter->show();
    rig.stage.runFor(LocalAdNetwork::kCloseAfter + 0.1);
    rig.stage.input().pressBack();
    rig.stage.frames(2);
    EXPECT_FALSE(rig.network.isInterstitialShown());
}

// Counts rewards and the thread they came on.
struct RewardLog {
    // Atomic, because the handler writes these on the network's thread while the test reads them
    // on its own.
    std::atomic<int> count{0};
    std::atomic<bool> onMain{false};
    // The thread that builds the log counts as the main one, so it has to be built on the test's
    // thread.
    std::thread::id main = std::this_thread::get_id();
    RewardHandler handler() {
        return [this](const AdReward& reward) {
            EXPECT_EQ(reward.type, LocalAdNetwork::kRewardType);
            // Set before the count goes up, so a test that sees the count also sees this value.
            // Its false start value means nothing while the count is 0.
            onMain = std::this_thread::get_id() == main;
            ++count;
        };
    }
};

TEST(LocalAdNetwork, VideoCountsDownAndPaysOnceAtItsEndOnAnotherThread) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    RewardedVideo& video = rig.network.rewardedVideo();
    RewardLog rewards;
    video.addRewardHandler(rewards.handler());
    video.load({}, "r");
    video.show();
    ASSERT_TRUE(rig.network.isVideoShown());
    EXPECT_TRUE(rig.stage.input().isHeld());
    rig.stage.frame();
    // Seconds are rounded up: with a 5 s video, about 4.98 s left after one frame shows as 5, and
    // about 2.48 s left after another 2.5 s shows as 3.
    EXPECT_EQ(rig.network.videoSecondsLeft(), 5);
    EXPECT_TRUE(rig.showsText("Reward in 5"));
    rig.stage.runFor(2.5);
    EXPECT_EQ(rig.network.videoSecondsLeft(), 3);
    EXPECT_TRUE(rig.showsText("Reward in 3"));
    EXPECT_FALSE(rig.showsText("Reward in 5"));

    // Goes to just under 0.1 s before the end, where nothing may be paid yet. The next 0.2 s
    // passes the end.
    rig.stage.runFor(LocalAdNetwork::kVideoLength - 2.5 - 0.1);
    EXPECT_EQ(rewards.count, 0);
    EXPECT_TRUE(rig.network.isVideoShown());
    rig.stage.runFor(0.2);
    EXPECT_EQ(rewards.count, 1);
    EXPECT_FALSE(rewards.onMain) << "the reward comes on the network's thread";
    EXPECT_FALSE(rig.network.isVideoShown());
    EXPECT_FALSE(rig.stage.input().isHeld());
    // Long enough for another whole countdown, so a second payment for the same video would be
    // noticed.
    rig.stage.runFor(6);
    EXPECT_EQ(rewards.count, 1);
    EXPECT_FALSE(video.isLoaded()) << "the next video is the game's to request";
}

// Both ways of closing are tried a second before the end, each on a fresh rig.
TEST(LocalAdNetwork, VideoClosedEarlyPaysNothing) {
    struct Case {
        const char* how;
        std::function<void(AdvertRig&)> close;
    };
    const Case cases[] = {
        {"skip button", [](AdvertRig& rig) { rig.tap(rig.network.layout().close); }},
        {"back key",
         [](AdvertRig& rig) {
             rig.stage.input().pressBack();
             rig.stage.frames(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        AdvertRig rig;
        rig.network.setFill(Fill::Instant);
        RewardedVideo& video = rig.network.rewardedVideo();
        RewardLog rewards;
        const int id = video.addRewardHandler(rewards.handler());
        video.load({}, "r");
        video.show();
        rig.stage.runFor(LocalAdNetwork::kVideoLength - 1);
        c.close(rig);
        EXPECT_FALSE(rig.network.isVideoShown());
        // Another full video length passes, so a countdown still running behind the closed video
        // would have paid by now.
        rig.stage.runFor(LocalAdNetwork::kVideoLength);
        EXPECT_EQ(rewards.count, 0);
        EXPECT_TRUE(rig.stage.log().contains("closed early"));

        // A removed handler hears nothing of the next, completed video.
        video.removeRewardHandler(id);
        // This video plays to its end and would pay, so the count staying at 0 is down to the
        // removed handler.
        video.load({}, "r");
        video.show();
        rig.stage.runFor(LocalAdNetwork::kVideoLength + 0.1);
        EXPECT_FALSE(rig.network.isVideoShown());
        EXPECT_EQ(rewards.count, 0);
    }
}

TEST(LocalAdNetwork, AVideoThatEndsWithoutPayingIsToldOnTheMainThreadOutsideTheCall) {
    AdvertRig rig;
    RewardedVideo& video = rig.network.rewardedVideo();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<VideoMiss> misses;
    // The thread is checked inside the handler, so each miss is covered. The plain vector needs no
    // lock, as both sides are on the main thread.
    const int id = video.addMissHandler([&](VideoMiss why) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        misses.push_back(why);
    });
    rig.network.setFill(Fill::None);
    video.load({}, "r");
    EXPECT_TRUE(misses.empty()) << "not inside the load call";
    rig.stage.frame();
    // An unfilled load is told as NotLoaded on the first frame after it.
    EXPECT_EQ(misses, std::vector<VideoMiss>{VideoMiss::NotLoaded});
    rig.stage.frames(3);
    EXPECT_EQ(misses.size(), 1u) << "told once";

    rig.network.setFill(Fill::Instant);
    video.load({}, "r");
    video.show();
    // No frame is added after the tap: the miss has to be told within the two frames that the
    // press and the lift take.
    rig.tap(rig.network.layout().close);
    EXPECT_EQ(misses, (std::vector<VideoMiss>{VideoMiss::NotLoaded, VideoMiss::ClosedEarly}));

    // A video that plays to its end pays and misses nothing; a removed handler hears nothing.
    video.load({}, "r");
    video.show();
    rig.stage.runFor(LocalAdNetwork::kVideoLength + 0.1);
    // Still the two earlier misses, as a completed video adds none.
    EXPECT_EQ(misses.size(), 2u);
    video.removeMissHandler(id);
    video.load({}, "r");
    video.show();
    rig.network.close();
    EXPECT_EQ(misses.size(), 2u);
}

// Plays a video to its end; gives the frame it closed in.
std::uint64_t watchToTheEnd(AdvertRig& rig) {
    // Callers set Fill::Instant first. If the video were not on screen right after show(), the
    // loop would end at once and the number returned would not be that of a closing frame.
    RewardedVideo& video = rig.network.rewardedVideo();
    video.load({}, "r");
    video.show();
    while (rig.network.isVideoShown()) rig.stage.frame();
    return rig.stage.clock().frame();
}

TEST(LocalAdNetwork, RewardIsPaidOnTheNetworksThreadAfterTheCloseAndSeenOnTheNextFrame) {
    // Made before the stage, so that it outlives the network's thread whatever happens.
    struct Seen {
        // The test sets this once the frame that closed the video has returned. The handler waits
        // for it and notes in the next member whether it came.
        std::atomic<bool> closingFrameOver = false;
        std::atomic<bool> paidAfterTheClosingFrame = false;
        std::thread::id paidOn;
        // The balance and where and when it changed.
        int coins = 0;
        // Not atomic, because the credit function that writes it runs on the main thread, where
        // the test reads it. The same goes for the balance and the frame number.
        std::thread::id creditedOn;
        std::uint64_t creditedInFrame = 0;
        RewardHandler credit;
    } seen;
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    const std::thread::id main = std::this_thread::get_id();
    // The wrapped function can be called from the network's thread, but its body runs on the main
    // thread during a frame. It is kept in seen, so it also outlives the rig.
    seen.credit = onMainThread([&](const AdReward&) {
        seen.coins += 30;
        seen.creditedOn = std::this_thread::get_id();
        seen.creditedInFrame = rig.stage.clock().frame();
    });
    rig.network.rewardedVideo().addRewardHandler([&seen](const AdReward& reward) {
        seen.paidOn = std::this_thread::get_id();
        // The main thread is not held while the reward is paid: the frame that closed the
        // video ends first. Then a slow network, that hands over after the next frame began
        // if nothing waits for it.
        for (int i = 0; i < 200 && !seen.closingFrameOver; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait above ends after 200 turns of 10 ms, about 2 s. If the main thread were held up
        // by the payment, this would become false and the test would fail instead of hanging.
        seen.paidAfterTheClosingFrame = seen.closingFrameOver.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen.credit(reward);
    });

    const std::uint64_t closedIn = watchToTheEnd(rig);
    seen.closingFrameOver = true;
    EXPECT_EQ(seen.coins, 0) << "not on the frame the video closed";
    // If the video closed in frame 100, the credit must carry number 101. The handler sleeps 20 ms
    // before handing over, so this frame has to wait for it rather than find nothing posted and go
    // on.
    rig.stage.frame();
    EXPECT_TRUE(seen.paidAfterTheClosingFrame) << "paid after the closing frame, before this one";
    EXPECT_NE(seen.paidOn, main);
    EXPECT_EQ(seen.coins, 30);
    EXPECT_EQ(seen.creditedOn, main) << "the balance changes on the main thread";
    EXPECT_EQ(seen.creditedInFrame, closedIn + 1);
    EXPECT_TRUE(rig.stage.log().contains("\"r\" paid"));
    // More frames must not run the posted credit a second time.
    rig.stage.frames(3);
    EXPECT_EQ(seen.coins, 30);
}

TEST(LocalAdNetwork, ARemovedRewardHandlerIsNeitherCalledNorStillRunning) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    RewardedVideo& video = rig.network.rewardedVideo();
    // What the handler's owner frees once the handler is removed, as a component going away.
    auto owned = std::make_unique<int>(0);
    std::atomic<bool> entered = false;
    // The handler gets a bare pointer to the counter, so the counter may be freed only when the
    // handler can no longer run.
    const int id = video.addRewardHandler([&, counter = owned.get()](const AdReward&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Counts after the 30 ms sleep: had the removal returned while the handler was still
        // asleep, the check below would read 0.
        ++*counter;
    });
    watchToTheEnd(rig);
    while (!entered) std::this_thread::yield();
    // Removed while it pays: the removal waits for it, so the owner may go at once.
    video.removeRewardHandler(id);
    EXPECT_EQ(*owned, 1);
    owned.reset();
    rig.stage.frame();

    // A plain int is enough, because this handler is removed before the next video starts and must
    // not run at all.
    int later = 0;
    const int next = video.addRewardHandler([&](const AdReward&) { ++later; });
    video.removeRewardHandler(next);
    watchToTheEnd(rig);
    rig.stage.frames(2);
    EXPECT_EQ(later, 0);
}

TEST(LocalAdNetwork, AFailingRewardHandlerIsLoggedAndTheOthersArePaid) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    RewardedVideo& video = rig.network.rewardedVideo();
    std::atomic<int> paid = 0;
    // The throwing handler is added first, so the second one is paid only if the network goes on
    // after the exception. The exception's text ends up in the logged error.
    video.addRewardHandler([](const AdReward&) { throw std::runtime_error("wallet locked"); });
    video.addRewardHandler([&](const AdReward&) { ++paid; });
    rig.stage.log().expect(LogLevel::Error, "a reward handler failed: wallet locked");
    watchToTheEnd(rig);
    // This frame gives the network's thread its time to finish paying before the count is read.
    rig.stage.frame();
    EXPECT_EQ(paid, 1);
}

// The owner's handle ties the posted call to a scene object. The object is destroyed after the
// video has closed but before the frame that would run the call, so the reward is already on its
// way and has to be dropped.
TEST(LocalAdNetwork, RewardForAnOwnerThatHasGoneIsDropped) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    RewardedVideo& video = rig.network.rewardedVideo();
    SceneObject& owner = rig.stage.createObject("Controller");
    int paid = 0;
    video.addRewardHandler(onMainThread([&](const AdReward&) { ++paid; }, owner.handle()));
    video.load({}, "r");
    video.show();
    while (rig.network.isVideoShown()) rig.stage.frame();
    rig.stage.engine().destroyNow(owner);
    rig.stage.frames(2);
    EXPECT_EQ(paid, 0);
}

TEST(LocalAdNetwork, InterstitialDestroyedWhileOpenLetsTheInputGo) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    auto inter = rig.network.createInterstitial("i");
    inter->load({});
    inter->show();
    ASSERT_TRUE(rig.stage.input().isHeld());
    // Destroying the open interstitial takes the place of a close: it skips the wait for the
    // button, yet must still release the input and clear the screen.
    inter.reset();
    rig.stage.frame();
    EXPECT_FALSE(rig.network.isInterstitialShown());
    EXPECT_FALSE(rig.stage.input().isHeld());
    EXPECT_FALSE(rig.showsText("RED RUN"));
}

TEST(LocalAdNetwork, OpenAdvertsAreLaidOutAgainForANewScreenSize) {
    AdvertRig rig;
    rig.network.setFill(Fill::Instant);
    RewardedVideo& video = rig.network.rewardedVideo();
    video.load({}, "r");
    video.show();
    // With a 5 s video, 3.5 s are left here, which rounds up to 4. A countdown restarted by the
    // new layout would show 5.
    rig.stage.runFor(1.5);
    rig.stage.setScreenSize(720, 1280);
    rig.stage.frame();
    // The countdown goes on where it was, and the skip button is where the new layout has it.
    EXPECT_TRUE(rig.showsText("Reward in 4"));
    const ScreenRect skip = rig.network.layout().close;
    // The button's right edge must lie within the new width of 720, give or take one unit. The tap
    // then shows that the button really works at that place.
    EXPECT_LT(skip.max.x, 721);
    rig.tap(skip);
    EXPECT_FALSE(rig.network.isVideoShown());
}

}  // namespace
}  // namespace local_ad_network_test
}  // namespace engine

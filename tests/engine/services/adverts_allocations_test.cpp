// Adverts on screen allocate nothing per frame: the banner, the interstitial before and after
// its close button appears, and the rewarded video's countdown.
#include <gtest/gtest.h>

#include "engine/services/local_ad_network.h"
#include "engine/testing/stage.h"
#include "tests/support/frame_allocations.h"

namespace engine {
namespace adverts_allocations_test {
namespace {

constexpr int kWarmUpFrames = 10;

TEST(AdvertsAllocations, AdvertsOnScreenAllocateNothingPerFrame) {
    testing::Stage stage;
    LocalAdNetwork& network = *localAdNetwork();
    network.setFill(LocalAdNetwork::Fill::Instant);
    auto banner = network.createBanner("b", AdSize::SmartBanner, AdPosition::Top);
    auto inter = network.createInterstitial("i");
    banner->load({});
    banner->show();
    inter->load({});
    inter->show();
    // Frames from the interstitial's opening to well past its close button's appearing.
    const int interFrames = int((LocalAdNetwork::kCloseAfter + 1) * 60);
    redrun_testing::FrameAllocations withInterstitial(kWarmUpFrames);
    for (int i = 0; i < interFrames; ++i) withInterstitial.frame(i, [&] { stage.frame(); });
    EXPECT_TRUE(withInterstitial.none()) << withInterstitial.report();
    ASSERT_TRUE(network.canClose());
    network.close();
    stage.frame();

    RewardedVideo& video = network.rewardedVideo();
    video.load({}, "r");
    video.show();
    // The whole countdown, up to the frame before it pays.
    const int videoFrames = int(LocalAdNetwork::kVideoLength * 60) - 2;
    redrun_testing::FrameAllocations withVideo(kWarmUpFrames);
    for (int i = 0; i < videoFrames; ++i) withVideo.frame(i, [&] { stage.frame(); });
    EXPECT_TRUE(withVideo.none()) << withVideo.report();
    // What was counted was on screen all along.
    EXPECT_TRUE(network.isBannerShown());
    EXPECT_TRUE(network.isVideoShown());
    EXPECT_EQ(network.videoSecondsLeft(), 1);
}

}  // namespace
}  // namespace adverts_allocations_test
}  // namespace engine

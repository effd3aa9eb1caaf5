// The mixer's own duties: mute, clamping, the headless buffer and the output device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "tests/engine/audio/audio_clips.h"

namespace engine::testing {
namespace mixer_test {
namespace {

using ::testing::Each;
using ::testing::FloatEq;

TEST(Mixer, MutedItOutputsSilenceWhileTheVoicesGoOn) {
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    playing(stage, makeClip({.1f, .2f, .3f, .4f, .5f, .6f}));
    mixer.setMuted(true);
    EXPECT_TRUE(mixer.isMuted());
    EXPECT_THAT(pull(mixer, 4), Each(FloatEq(0.0f)));
    mixer.setMuted(false);
    std::vector<float> out = pull(mixer, 1);
    EXPECT_FLOAT_EQ(out[0], .5f);
}

TEST(Mixer, ClampsTheSumToFullScale) {
    const float cases[][2] = {{.8f, 1}, {-.8f, -1}, {.25f, .5f}};
    for (const auto& [each, expected] : cases) {
        Stage stage;
        Mixer& mixer = stage.engine().system<Mixer>();
        playing(stage, constantClip(each));
        playing(stage, constantClip(each));
        EXPECT_THAT(pull(mixer, 16), Each(FloatEq(expected))) << each;
    }
}

TEST(Mixer, HeadlessFramesMixTheirRealLength) {
    for (float timeScale : {1.0f, 0.0f}) {  // audio follows real time, not game time
        SCOPED_TRACE(timeScale);
        Stage stage;
        stage.clock().setTimeScale(timeScale);
        Mixer& mixer = stage.engine().system<Mixer>();
        playing(stage, constantClip(.5f), 1);
        stage.frames(60);
        EXPECT_EQ(mixer.headlessOutput().size(), 2u * 48000);
        EXPECT_THAT(mixer.headlessOutput(), Each(FloatEq(.5f)));
        mixer.clearHeadlessOutput();
        stage.frame();
        EXPECT_EQ(mixer.headlessOutput().size(), 2u * 800);
    }
}

TEST(Mixer, WithoutCaptureHeadlessFramesOnlyAdvanceTheVoices) {
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    mixer.setHeadlessCapture(false);
    auto& source = playing(stage, constantClip(.5f, 0.5), 1, false);  // half a second, once
    stage.frames(15);
    EXPECT_TRUE(mixer.headlessOutput().empty());
    EXPECT_NEAR(source.time(), 0.25, 1e-3);
    stage.frames(20);
    EXPECT_FALSE(source.isPlaying());  // played out in silence, as with capture on
    mixer.setHeadlessCapture(true);
    stage.frame();
    EXPECT_EQ(mixer.headlessOutput().size(), 2u * 800);
}

TEST(Mixer, HeadlessBufferKeepsOnlyTheLatestSeconds) {
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    auto& source = playing(stage, constantClip(.5f));
    stage.runFor(3 * Mixer::kHeadlessKeepSeconds);
    source.stop();
    stage.frame();
    const std::vector<float>& out = mixer.headlessOutput();
    const std::size_t keep = 2u * Mixer::kSampleRate * Mixer::kHeadlessKeepSeconds;
    EXPECT_GE(out.size(), keep);
    EXPECT_LE(out.size(), 2 * keep);
    // The newest frame is last: the one after the stop is silent, the one before is not.
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_EQ(out[out.size() - 2 * 800 - 1], .5f);
}

TEST(Mixer, WithoutADeviceTheGameRunsOnSilently) {
    AudioDriver driver("no-such-driver");
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    EXPECT_FALSE(mixer.openDevice());
    EXPECT_FALSE(mixer.hasDevice());
    EXPECT_EQ(stage.log().count(LogLevel::Warning, "No audio output"), 1);
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
    // Said again by the attempt to reopen after the loss.
    stage.log().expect(LogLevel::Warning, "No audio output");
    mixer.deviceLost();
    EXPECT_FALSE(mixer.hasDevice());
    stage.frame();
    EXPECT_EQ(mixer.headlessOutput().size(), 2u * 800);  // headless instead
}

TEST(Mixer, AnOpenDeviceDrivesTheVoicesInsteadOfFrames) {
    AudioDriver driver("dummy");  // SDL's silent driver, which pulls in real time
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    ASSERT_TRUE(mixer.openDevice());
    EXPECT_TRUE(mixer.hasDevice());
    auto& source = playing(stage, constantClip(.5f, 0.05), 1, false);
    // Frames neither mix nor advance the clip; the device thread plays it out.
    stage.frame();
    EXPECT_TRUE(mixer.headlessOutput().empty());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.isPlaying() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(source.isPlaying());

    mixer.deviceLost();
    EXPECT_TRUE(mixer.hasDevice());
    source.play();
    mixer.closeDevice();
    EXPECT_FALSE(mixer.hasDevice());
    stage.frame();
    EXPECT_EQ(mixer.headlessOutput().size(), 2u * 800);
}

// A track from a file decodes on its first play. With a device, on a thread of its own: the
// frame that asked goes on, and the track starts once decoded. Headless, at once, so that the
// output is the same from run to run.
TEST(Mixer, WithADeviceATracksFirstPlayDecodesBehindTheFrame) {
    AudioDriver driver("dummy");
    Stage stage;
    stage.writeFile("res/Audio/long.wav", waveFile(.5f, Mixer::kSampleRate * 8));
    resources::setFolders({stage.tempFolder() / "res"});
    Mixer& mixer = stage.engine().system<Mixer>();

    auto& headless = playing(stage, resources::loadClip("Audio/long"));
    EXPECT_EQ(mixer.voiceCount(), 1);
    headless.stop();
    resources::clearCache();

    ASSERT_TRUE(mixer.openDevice());
    auto& source = playing(stage, resources::loadClip("Audio/long"));
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(mixer.voiceCount(), 0) << "decoded in the frame that asked";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mixer.voiceCount() == 0 && std::chrono::steady_clock::now() < giveUp) {
        stage.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mixer.voiceCount(), 1);
    EXPECT_EQ(source.clip().data()->samples.size(), std::size_t(Mixer::kSampleRate) * 8);
    mixer.closeDevice();
    resources::setFolders({});
}

}  // namespace
}  // namespace mixer_test
}  // namespace engine::testing

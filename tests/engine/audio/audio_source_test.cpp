// Audio sources through the real mixer: loudness, loops, rates, pitch and when sound stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/registry.h"
#include "tests/engine/audio/audio_clips.h"

namespace engine::testing {
namespace audio_source_test {
namespace {

using ::testing::Each;
using ::testing::FloatEq;

// Each pull() mixes straight from the mixer with no stage frame in between, so the frames pulled
// here are the only ones the voices advance by. That is what makes the counts below exact.
TEST(AudioSource, VolumeScalesItsClipAndTheOneShotsOnIt) {
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    // Full scale is -1: 16-bit clips hold it exactly, and +1 only to within a step.
    auto& music = playing(stage, constantClip(-1.0f), 0.5f);
    // The gain is a plain product: -1 times the volume 0.5 gives -0.5 on both sides.
    EXPECT_THAT(pull(mixer, 64), Each(FloatEq(-0.5f)));
    // The mixer sums all its voices, so this one has to end before the next source is measured.
    music.stop();

    // The looping main clip is pure zeros. It keeps a voice alive without adding to the output, so
    // what is heard comes from the one-shot alone.
    auto& source = playing(stage, constantClip(0.0f), 0.5f);
    // The one-shot's own volume multiplies with that of its source: -1 * 0.5 * 0.5 = -0.25.
    source.playOneShot(constantClip(-1.0f, 0.01), 0.5f);  // 480 frames
    EXPECT_THAT(pull(mixer, 64), Each(FloatEq(-0.25f)));
    // The one-shot follows later changes of its source.
    source.setVolume(0.2f);
    // The one-shot keeps the 0.5 it was started with and only the source's part changes: -1 * 0.2
    // * 0.5 = -0.1.
    EXPECT_THAT(pull(mixer, 64), Each(FloatEq(-0.1f)));
    source.setMute(true);
    // Mute silences the output but does not pause: these 64 frames are used up as well, and the
    // four pulls of 64 make the 256 counted below.
    EXPECT_THAT(pull(mixer, 64), Each(FloatEq(0.0f)));
    source.setMute(false);
    // A volume above 1 is held at 1, so the one-shot comes out at its own 0.5.
    source.setVolume(3.0f);
    EXPECT_EQ(source.volume(), 1.0f);
    EXPECT_THAT(pull(mixer, 64), Each(FloatEq(-0.5f)));
    // It plays once: 256 of its 480 frames are out, and after the rest only the main clip is left.
    EXPECT_EQ(mixer.voiceCount(), 2);
    // 256 + 223 = 479 frames are out, which leaves the one-shot a single frame and its voice still
    // counted.
    pull(mixer, 223);
    EXPECT_EQ(mixer.voiceCount(), 2);
    // The 480th frame is the last, and the voice is gone by the end of the pull that plays it, not
    // one pull later.
    pull(mixer, 1);
    EXPECT_EQ(mixer.voiceCount(), 1);
    EXPECT_THAT(pull(mixer, 64), Each(FloatEq(0.0f)));
}

struct Loop {
    int rate;
    std::vector<float> sixteenths;  // expected output, in 1/16
};

TEST(AudioSource, LoopingClipWrapsWithoutAGap) {
    std::vector<float> ramp;
    // Sixteenths are exact in 16-bit samples (1/16 is 2048 of 32768), so storing the ramp as a
    // clip adds no rounding to the comparison.
    for (int i = 0; i < 8; ++i) ramp.push_back(float(i) / 16);
    const Loop cases[] = {
        {48000, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1}},
        // Between the last sample and the first lies their midpoint, as anywhere else.
        {24000, {0, .5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 3.5f, 0, .5f}},
    };
    for (const Loop& c : cases) {
        SCOPED_TRACE(c.rate);
        Stage stage;
        Mixer& mixer = stage.engine().system<Mixer>();
        auto& source = playing(stage, makeClip(ramp, c.rate));
        // Eighteen frames reach past a loop's end in both cases: the clip lasts 8 frames at 48 kHz
        // and 16 at 24 kHz. In the second, frame 15 falls at clip position 7.5, halfway from 7
        // back to 0, hence 3.5.
        std::vector<float> out = pull(mixer, int(c.sixteenths.size()));
        // The output is interleaved, left at 2 * f and right at 2 * f + 1. A mono clip must give
        // the same on both.
        for (std::size_t f = 0; f < c.sixteenths.size(); ++f) {
            EXPECT_FLOAT_EQ(out[2 * f], c.sixteenths[f] / 16) << "frame " << f;
            EXPECT_FLOAT_EQ(out[2 * f + 1], c.sixteenths[f] / 16) << "frame " << f;
        }
        EXPECT_TRUE(source.isPlaying());
    }
}

TEST(AudioSource, ALoopTurnedOffEndsAtTheClipsEnd) {
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    auto& source = playing(stage, makeClip({.125f, .25f, .375f, .5f}));
    // Six frames of a four-sample clip leave the position at sample 2, so the next frame out is
    // .375.
    pull(mixer, 6);  // into the second pass
    source.setLoop(false);
    // Turning the loop off lets the current pass finish: two samples remain, then silence. The
    // indices 0, 2 and 4 are the left side of frames 0, 1 and 2.
    std::vector<float> out = pull(mixer, 4);
    EXPECT_FLOAT_EQ(out[0], .375f);
    EXPECT_FLOAT_EQ(out[2], .5f);
    EXPECT_FLOAT_EQ(out[4], 0.0f);
    EXPECT_FALSE(source.isPlaying());
    // A clip that has played out reports time 0, not its length.
    EXPECT_EQ(source.time(), 0.0);
}

// One clip and all the output it should give. With two channels, samples holds left and right in
// turn, so its four values are two frames.
struct Playback {
    const char* name;
    int rate;
    int channels;
    float pitch;
    std::vector<float> samples;
    std::vector<float> left, right;  // every frame until the clip ends
    friend void PrintTo(const Playback& p, std::ostream* os) { *os << p.name; }
};

TEST(AudioSource, ClipsOfAnyRateAndLayoutPlayOutAt48kHzStereo) {
    const Playback cases[] = {
        {"mono 24 kHz goes to both sides at its own speed",
         24000,
         1,
         1,
         {0, .25f, .5f, .75f},
         {0, .125f, .25f, .375f, .5f, .625f, .75f, .75f},
         {0, .125f, .25f, .375f, .5f, .625f, .75f, .75f}},
        {"stereo keeps its sides",
         48000,
         2,
         1,
         {.25f, -.5f, .5f, -.25f},
         {.25f, .5f},
         {-.5f, -.25f}},
        {"pitch 2 plays in half the time",
         48000,
         1,
         2,
         {0, .125f, .25f, .375f, .5f, .625f},
         {0, .25f, .5f},
         {0, .25f, .5f}},
        {"pitch 0.5 of 96 kHz is one frame per frame",
         96000,
         1,
         .5f,
         {.375f, .25f, .125f},
         {.375f, .25f, .125f},
         {.375f, .25f, .125f}},
    };
    // The clip advances by rate / 48000 * pitch samples per output frame: 0.5 for the 24 kHz row,
    // 2 for pitch 2, and 96000 / 48000 * 0.5 = 1 for the last row. In the 24 kHz row the final
    // frame lies at 3.5 with no sample after it, so it holds .75.
    for (const Playback& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        Mixer& mixer = stage.engine().system<Mixer>();
        auto& source = stage.createWith<AudioSource>("Source");
        source.setClip(makeClip(c.samples, c.rate, c.channels));
        source.setPitch(c.pitch);
        source.play();
        const int n = int(c.left.size());
        // Pulling all but one frame and then the last pins the end to the exact frame: still
        // playing before it, stopped after it.
        std::vector<float> out = pull(mixer, n - 1);
        EXPECT_TRUE(source.isPlaying());
        std::vector<float> last = pull(mixer, 1);
        out.insert(out.end(), last.begin(), last.end());
        EXPECT_FALSE(source.isPlaying());
        for (int f = 0; f < n; ++f) {
            EXPECT_NEAR(out[2 * f], c.left[f], 1e-6) << "frame " << f;
            EXPECT_NEAR(out[2 * f + 1], c.right[f], 1e-6) << "frame " << f;
        }
        EXPECT_THAT(pull(mixer, 4), Each(FloatEq(0.0f)));
    }
}

// framesToEnd is clipSeconds / pitch * 60. For example 0.4 s at pitch 2 takes 0.2 s, or 12 frames,
// and 0.2 s at pitch 0.5 takes 24.
struct Length {
    int rate;
    float pitch;
    double clipSeconds;
    int framesToEnd;  // headless frames of 1/60 s
};

TEST(AudioSource, PlaysForTheClipsLengthOverItsPitch) {
    const Length cases[] = {
        {48000, 1, 0.4, 24},
        {48000, 2, 0.4, 12},
        {24000, 1, 0.4, 24},
        {24000, .5f, 0.2, 24},
    };
    for (const Length& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz at pitch " << c.pitch);
        Stage stage;
        auto& source = playing(stage, constantClip(.5f, c.clipSeconds, c.rate), 1, false);
        // playing() has already started the clip, but no frame has been mixed yet, so the whole of
        // it runs at this pitch.
        source.setPitch(c.pitch);
        stage.frames(c.framesToEnd / 2);
        // time() counts seconds of the clip, not of output: at pitch 2, six frames are 0.1 s of
        // output and 0.2 s of clip.
        EXPECT_NEAR(source.time(), c.clipSeconds / 2, 1e-9);
        // This stops one frame short of the end, so the single frame after it must be the one that
        // ends the clip.
        stage.frames(c.framesToEnd / 2 - 1);
        EXPECT_TRUE(source.isPlaying());
        stage.frame();
        EXPECT_FALSE(source.isPlaying());
    }
}

// A way to take a source out of play. When comesBack is false the source no longer exists after
// apply, and only a Ref to it may be examined.
struct Silencing {
    const char* name;
    std::function<void(Stage&, AudioSource&)> apply;
    bool comesBack;  // whether the object can be made live again afterwards
};

TEST(AudioSource, StopsAllItsSoundWhenItStopsBeingLive) {
    const Silencing cases[] = {
        {"component disabled", [](Stage&, AudioSource& s) { s.setEnabled(false); }, true},
        {"object deactivated", [](Stage&, AudioSource& s) { s.object().setActive(false); }, true},
        {"parent deactivated",
         [](Stage&, AudioSource& s) { s.object().parent()->setActive(false); }, true},
        {"destroyed now", [](Stage&, AudioSource& s) { destroyNow(s.object()); }, false},
        {"destroyed at the frame's end",
         [](Stage& stage, AudioSource& s) {
             // destroy() takes effect at the end of a frame, so one has to run before the voices
             // can be expected gone.
             destroy(s.object());
             stage.frame();
         },
         false},
    };
    for (const Silencing& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        Mixer& mixer = stage.engine().system<Mixer>();
        auto& parent = stage.createObject("Parent");
        auto& source = playing(stage, constantClip(.5f));
        // The parent is there for the row that deactivates it. Both voices must survive the change
        // of parent, which the count of 2 below confirms.
        source.object().setParent(&parent);
        source.playOneShot(constantClip(.25f));
        ASSERT_EQ(mixer.voiceCount(), 2);
        // The Ref turns false once its target is destroyed, while the plain reference would
        // dangle. That is why the loop continues before it touches source again.
        Ref<AudioSource> ref(&source);

        c.apply(stage, source);
        EXPECT_EQ(mixer.voiceCount(), 0);
        EXPECT_THAT(pull(mixer, 64), Each(FloatEq(0.0f)));
        if (!c.comesBack) {
            EXPECT_FALSE(ref);
            continue;
        }
        EXPECT_FALSE(source.isPlaying());
        // Live again, it stays silent until it is played.
        parent.setActive(true);
        // Each row switched off just one of the three, so switching all of them on makes the
        // source live whichever it was.
        source.object().setActive(true);
        source.setEnabled(true);
        EXPECT_EQ(mixer.voiceCount(), 0);
        source.play();
        // Only the main clip returns: 0.5, not the 0.75 it would be if the one-shot had come back
        // too.
        EXPECT_THAT(pull(mixer, 64), Each(FloatEq(0.5f)));
    }
}

TEST(AudioSource, PlayOnAwakeStartsTheClipOnTheFirstEnableOnly) {
    Stage stage;
    auto& object = stage.createObject("Music");
    // The object is inactive before the component is added, so the clip and playOnAwake are set by
    // the time of the first enable.
    object.setActive(false);
    auto& source = object.addComponent<AudioSource>();
    source.setClip(constantClip(.5f));
    source.setLoop(true);
    source.setPlayOnAwake(true);
    EXPECT_FALSE(source.isPlaying());
    object.setActive(true);
    EXPECT_TRUE(source.isPlaying());
    object.setActive(false);
    object.setActive(true);
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioSource, PlaysNothingWithoutSamplesOrWhileNotLive) {
    Stage stage;
    Mixer& mixer = stage.engine().system<Mixer>();
    auto& source = stage.createWith<AudioSource>("Source");
    // Three ways to have nothing to play: no clip at all, a clip with no samples, and one with a
    // sample but a rate of 0.
    const AudioClip nothing[] = {AudioClip{}, makeClip({}), makeClip({.5f}, 0)};
    for (const AudioClip& clip : nothing) {
        source.setClip(clip);
        source.play();
        source.playOneShot(clip);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(mixer.voiceCount(), 0);
    }
    // Another clip stops the one that plays.
    source.setClip(constantClip(.5f));
    source.play();
    source.setClip(constantClip(.25f));
    EXPECT_FALSE(source.isPlaying());

    source.setEnabled(false);
    source.play();
    source.playOneShot(constantClip(.5f));
    EXPECT_EQ(mixer.voiceCount(), 0);
    // One warning comes from play() and one from playOneShot().
    EXPECT_EQ(stage.log().count(LogLevel::Warning, "not active and enabled"), 2);
    stage.log().expect(LogLevel::Warning, "not active and enabled");
}

TEST(AudioSource, SceneFilesAndCopiesSetItUp) {
    // The scene text names the component by this string, so it has to be registered before
    // loading.
    registerComponent<AudioSource>("AudioSource");
    Stage stage;
    stage.writeFile("res/Audio/hum.wav", waveFile(.5f, 9600));
    // The resource folders are shared by the whole process, so they are kept here and put back
    // once the scene has loaded.
    const auto previous = resources::folders();
    resources::setFolders({stage.tempFolder() / "res"});
    ASSERT_TRUE(stage.loadSceneText(R"({"objects": [{"name": "Hum", "components": [
        {"component": "AudioSource", "clip": {"clip": "Audio/hum"}, "loop": true, "volume": 4,
         "pitch": 2, "playOnAwake": true, "mute": false}]}]})"));
    resources::setFolders(previous);

    auto source = stage.engine().findFirst<AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->clip().path(), "Audio/hum");
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(source->volume(), 1.0f);
    EXPECT_EQ(source->pitch(), 2.0f);
    EXPECT_TRUE(source->isPlaying());
    Mixer& mixer = stage.engine().system<Mixer>();
    // At pitch 2 these 2400 frames use 4800 of the file's 9600 samples, so the clip is halfway
    // through and has not wrapped.
    EXPECT_THAT(pull(mixer, 2400), Each(FloatEq(.5f)));
    EXPECT_NEAR(source->time(), 0.1, 1e-9);  // pitch 2: 0.05 s of output is 0.1 s of clip

    // A copy takes the settings and, active, starts on its own first enable.
    SceneObject& copied = copy(source->object());
    auto other = copied.findComponent<AudioSource>();
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isPlaying());
    EXPECT_EQ(other->clip(), source->clip());
    // The original loops and is still playing, so its voice and the copy's make two.
    EXPECT_EQ(mixer.voiceCount(), 2);
}

}  // namespace
}  // namespace audio_source_test
}  // namespace engine::testing

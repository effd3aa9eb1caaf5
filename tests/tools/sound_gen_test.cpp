// The sound generator: what it writes must load in the game (read back through the engine's own
// resource lookup and decoders, the music from the Ogg Vorbis the build encoded), keep its
// levels and lengths, and loop without a click; the
// sequencer must fold a loop's tail onto its start exactly; bad patterns and bad sounds must be
// refused rather than shipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/resources/wav_reader.h"
#include "tools/sound_gen/catalogue.h"
#include "tools/sound_gen/sequencer.h"
#include "tools/sound_gen/sound_check.h"
#include "tools/sound_gen/wav_writer.h"

namespace sound_gen {
namespace sound_gen_test {
namespace {

namespace fs = std::filesystem;

// At the quality the build encodes with, the loops keep 24.7 to 32 dB of signal over the
// encoding's difference.
constexpr double kMinMusicSnrDb = 20;

// The file's first `limit` bytes (all of it by default).
std::string readFile(const fs::path& file, std::size_t limit = std::string::npos) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    std::string bytes(std::min<std::size_t>(fs::file_size(file, ec), limit), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

Signal sine(int channels, double hz, std::size_t frames, double gain = 0.5) {
    Signal s = Signal::silence(channels, frames);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.at(i, c) =
                float(gain * std::sin(2 * std::numbers::pi * hz * double(i) / kSampleRate));
    return s;
}

Signal toSignal(const engine::AudioClipData& data) {
    Signal s;
    s.channels = data.channels;
    for (engine::AudioSample v : data.samples) s.samples.push_back(engine::sampleToFloat(v));
    return s;
}

// The sounds as the build wrote them (game_sounds), found the way the game finds them; the
// music's WAVs as the generator wrote them before encoding.
class GeneratedSounds : public ::testing::Test {
protected:
    void SetUp() override { engine::resources::setFolders({root_}); }
    void TearDown() override { engine::resources::setFolders({}); }
    fs::path written(const SoundEntry& entry) const {
        return (entry.kind == Kind::Music ? sources_ : root_) / (std::string(entry.path) + ".wav");
    }
    const fs::path root_ = REDRUN_GENERATED_RESOURCES;
    const fs::path sources_ = REDRUN_SOUND_SOURCES;
};

TEST_F(GeneratedSounds, EveryFileLoadsAt48kHzWithinItsLimits) {
    for (const SoundEntry& entry : catalogue()) {
        SCOPED_TRACE(std::string(entry.path));
        bool effect = entry.kind == Kind::Effect;
        std::optional<fs::path> file =
            engine::resources::find(engine::ResourceKind::Clip, entry.path);
        ASSERT_TRUE(file);
        // A music WAV left in the folder would be found before the .ogg.
        EXPECT_EQ(file->extension(), effect ? ".wav" : ".ogg");
        if (effect) {
            std::string bytes = readFile(*file, 44);
            ASSERT_GE(bytes.size(), 44u);
            EXPECT_EQ(bytes.substr(12, 4), "fmt ");
            EXPECT_EQ(le(bytes, 20, 2), 1u) << "integer PCM";
            EXPECT_EQ(le(bytes, 34, 2), 16u) << "bits per sample";
        }

        engine::AudioClip clip = engine::resources::loadClip(entry.path);
        ASSERT_TRUE(clip);
        engine::resources::decode(clip);
        const engine::AudioClipData& data = *clip.data();
        EXPECT_EQ(data.sampleRate, 48000);
        EXPECT_EQ(data.channels, effect ? 1 : 2) << "effects are mono, music stereo";
        EXPECT_GE(clip.length(), entry.minSeconds);
        EXPECT_LE(clip.length(), entry.maxSeconds);
        // Measured on what the game reads back, after the 16-bit rounding and the encoding.
        Signal decoded = toSignal(data);
        Limits limits = limitsFor(entry);
        EXPECT_NEAR(toDb(loudness(decoded)), limits.loudnessDb, limits.loudnessToleranceDb);
        EXPECT_LE(toDb(peak(decoded)), limits.peakCeilingDb) << "nothing comes near full scale";

        if (!effect) {
            // The encoding keeps every frame, so the loop's seam stays where it was made, and
            // changes what is heard little: the level holds, and the difference stays far under
            // the music (a block's shift in time, or another loop's file, would not).
            engine::AudioClipData wav;
            std::string error;
            ASSERT_TRUE(engine::resources::decodeWav(readFile(written(entry)), wav, error))
                << error;
            ASSERT_EQ(data.samples.size(), wav.samples.size()) << "the exact length";
            Signal source = toSignal(wav);
            EXPECT_NEAR(toDb(loudness(decoded)), toDb(loudness(source)), 0.25);
            double signal = 0, noise = 0;
            for (std::size_t i = 0; i < source.samples.size(); ++i) {
                signal += double(source.samples[i]) * source.samples[i];
                double d = double(decoded.samples[i]) - source.samples[i];
                noise += d * d;
            }
            EXPECT_GE(10 * std::log10(signal / noise), kMinMusicSnrDb);
        }

        auto frames = data.samples.size() / std::size_t(data.channels);
        auto at = [&](std::size_t frame, int c) {
            return data.sample(frame * std::size_t(data.channels) + std::size_t(c));
        };
        for (int c = 0; c < data.channels; ++c) {
            if (effect) {
                EXPECT_LT(std::fabs(at(0, c)), 1e-3) << "an effect starts at silence";
                EXPECT_LT(std::fabs(at(frames - 1, c)), 1e-3) << "an effect ends at silence";
            } else {
                // Played on repeat, the last frame is followed by the first: that step must be
                // no larger than the steps the music takes anyway around it.
                double nearby = 0;
                for (std::size_t i = 1; i < 960; ++i)
                    nearby =
                        std::max({nearby, double(std::fabs(at(i, c) - at(i - 1, c))),
                                  double(std::fabs(at(frames - i, c) - at(frames - i - 1, c)))});
                EXPECT_LE(std::fabs(at(0, c) - at(frames - 1, c)), 1.5 * nearby + 1e-3);
            }
        }
    }
}

// Two resource paths wired to the same sound, or a sound that copies another, would pass every
// check above; the game would just sound wrong.
TEST_F(GeneratedSounds, NoTwoSoundsAreAlike) {
    std::vector<engine::AudioClip> clips;
    for (const SoundEntry& entry : catalogue()) {
        clips.push_back(engine::resources::loadClip(entry.path));
        ASSERT_TRUE(clips.back()) << entry.path;
        engine::resources::decode(clips.back());
    }
    for (std::size_t a = 0; a < clips.size(); ++a) {
        for (std::size_t b = a + 1; b < clips.size(); ++b) {
            const std::vector<engine::AudioSample>& x = clips[a].data()->samples;
            const std::vector<engine::AudioSample>& y = clips[b].data()->samples;
            std::size_t n = std::min(x.size(), y.size());
            double xy = 0, xx = 0, yy = 0;
            for (std::size_t i = 0; i < n; ++i) {
                xy += double(x[i]) * y[i];
                xx += double(x[i]) * x[i];
                yy += double(y[i]) * y[i];
            }
            EXPECT_LT(std::fabs(xy) / std::sqrt(xx * yy), 0.9)
                << catalogue()[a].path << " and " << catalogue()[b].path;
        }
    }
}

// Builds must be reproducible: no clock, no unseeded randomness, no state left over from the
// sound made before; and what the build wrote must be what the generator makes now. The long
// loops are left out to keep the test quick; they share the sequencer with the short one.
TEST_F(GeneratedSounds, RenderingAgainGivesTheSameBytes) {
    for (const SoundEntry& entry : catalogue()) {
        if (entry.kind == Kind::Music && entry.maxSeconds > 10) continue;
        EXPECT_TRUE(encodeWav(render(entry)) == readFile(written(entry))) << entry.path;
    }
}

TEST(WavWriter, ClampsAndRoundsThroughTheEnginesDecoder) {
    Signal s;
    s.channels = 2;
    s.samples = {0.0f, 0.5f, -0.5f, 1.5f, -1.5f, std::numeric_limits<float>::quiet_NaN()};
    engine::AudioClipData clip;
    std::string error;
    ASSERT_TRUE(engine::resources::decodeWav(encodeWav(s), clip, error)) << error;
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.sampleRate, 48000);
    std::vector<engine::AudioSample> expected = {0, 16384, -16384, 32767, -32767, 0};
    EXPECT_EQ(clip.samples, expected);
}

// A note in the last beat rings past the loop's end. Its tail must come round onto the start
// sample for sample, as if the song had played on; the rest of the loop is the note as written.
TEST(Sequencer, FoldsWhatRingsPastTheEndOntoTheStart) {
    Song song{.bpm = 120, .beats = 4, .stepsPerBeat = 1, .echoBeats = 0, .echoFeedback = 0};
    Tone voice{.wave = Wave::Sine, .env = {0.002, 0.1, 0.8, 0.2}, .gain = 0.5};
    song.tracks.push_back(Track{.voice = voice, .legato = 1.0, .pattern = "- - - A4"});
    Signal loop = renderLoop(song);
    ASSERT_EQ(loop.frames(), 96000u);

    Tone note = voice;
    note.hz = 440;
    note.gate = 0.5;
    Signal played = Signal::silence(2, 96000 + framesFor(0.2));
    addTone(played, std::size_t(72000), note);
    for (std::size_t i = 0; i < loop.frames(); ++i) {
        float expected =
            played.at(i, 0) + (i + 96000 < played.frames() ? played.at(i + 96000, 0) : 0);
        ASSERT_FLOAT_EQ(loop.at(i, 0), expected) << "frame " << i;
    }
    EXPECT_GT(std::fabs(loop.at(2400, 0)), 0.0f) << "the release is heard at the start";
    EXPECT_FLOAT_EQ(loop.at(48000, 0), 0.0f) << "and nothing else before the note";
}

TEST(Sequencer, RefusesPatternsItCannotRead) {
    struct Case {
        const char* pattern;
        const char* says;
    };
    for (Case c : {Case{"C4 . . . | E4 . . | G4 . . . | C5 . . .", "bar 2 has 3 steps, not 4"},
                   Case{"C4 - H4 -", "step 3: not a note name: \"H4\""},
                   Case{". C4 - -", "step 1: \".\" holds nothing"},
                   Case{"C4 - -", "3 steps do not divide the song's 16"}, Case{"", "0 steps"}}) {
        Song song{.bpm = 120, .beats = 16, .stepsPerBeat = 1, .beatsPerBar = 4};
        song.tracks.push_back(Track{.pattern = c.pattern});
        try {
            renderLoop(song);
            ADD_FAILURE() << "accepted: " << c.pattern;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    Song drums{.bpm = 120, .beats = 4, .stepsPerBeat = 1};
    drums.tracks.push_back(Track{.kit = {{"k", {Tone{}}}}, .pattern = "k - x -"});
    EXPECT_THROW(renderLoop(drums), std::invalid_argument);
}

TEST(NoteNames, EqualTemperamentFromA440) {
    EXPECT_DOUBLE_EQ(noteHz("A4"), 440.0);
    EXPECT_NEAR(noteHz("C4"), 261.626, 1e-3);
    EXPECT_NEAR(noteHz("C#5"), 554.365, 1e-3);
    EXPECT_DOUBLE_EQ(noteHz("Bb3"), noteHz("A#3"));
    EXPECT_DOUBLE_EQ(noteHz("A5"), 880.0);
    for (const char* bad : {"", "A", "a4", "H4", "C#", "Cx4", "C44"})
        EXPECT_THROW(noteHz(bad), std::invalid_argument) << bad;
}

// The level every sound is mastered to: a sine of amplitude a has an RMS of a/sqrt(2), -9.03 dB
// for 0.5; the loudest 400 ms decide, and a sound shorter than that counts over its own length.
TEST(Loudness, MeasuresTheLoudestWindowOfKnownSignals) {
    constexpr double kHalfSineDb = -9.0309;  // 20 log10(0.5 / sqrt 2)
    auto db = [](const Signal& s) { return toDb(loudness(s)); };
    EXPECT_NEAR(db(sine(1, 1000, 48000)), kHalfSineDb, 0.01);
    EXPECT_NEAR(db(sine(2, 1000, 48000)), kHalfSineDb, 0.01) << "stereo counts per channel";
    EXPECT_NEAR(db(sine(1, 1000, 2400)), kHalfSineDb, 0.05) << "50 ms: measured over itself";
    EXPECT_EQ(loudness(Signal::silence(2, 48000)), 0.0);
    EXPECT_EQ(loudness(Signal{}), 0.0);

    // 100 ms of sine in 2 s of silence fills a quarter of the window: 6 dB down, wherever it is.
    for (std::size_t at : {std::size_t(0), std::size_t(40000), std::size_t(91200)}) {
        Signal burst = Signal::silence(1, 96000);
        Signal tone = sine(1, 1000, 4800);
        std::copy(tone.samples.begin(), tone.samples.end(), burst.samples.begin() + long(at));
        EXPECT_NEAR(db(burst), kHalfSineDb - 6.0206, 0.05) << "burst at frame " << at;
    }

    // A quiet second then a loud half second: the loud part alone is the loudness.
    Signal quietThenLoud = sine(1, 500, 48000, 0.05);
    Signal loud = sine(1, 500, 24000, 0.5);
    quietThenLoud.samples.insert(quietThenLoud.samples.end(), loud.samples.begin(),
                                 loud.samples.end());
    EXPECT_NEAR(db(quietThenLoud), kHalfSineDb, 0.05);
    // One channel of a stereo pair silent: half the power.
    Signal leftOnly = sine(2, 1000, 48000);
    for (std::size_t i = 0; i < leftOnly.frames(); ++i) leftOnly.at(i, 1) = 0;
    EXPECT_NEAR(db(leftOnly), kHalfSineDb - 3.0103, 0.01);

    scaleToLoudness(quietThenLoud, -20);
    EXPECT_NEAR(db(quietThenLoud), -20, 1e-3);
}

// The checks stand in for listening, so each must fail on the fault it is there for.
TEST(SoundCheck, CatchesTheFaultsItIsThereFor) {
    Limits loop{
        .channels = 2, .minSeconds = 0.5, .maxSeconds = 2, .loudnessDb = -24, .loops = true};
    Limits effect{.channels = 1, .minSeconds = 0.05, .maxSeconds = 1.2, .loudnessDb = -17};
    auto faults = [](Signal s, const Limits& limits, double db) {
        scaleToLoudness(s, db);
        return problems(s, measure(s), limits);
    };
    // 1 s of 440 Hz is 440 whole cycles: a clean loop. 0.99 s stops mid-cycle: a click.
    EXPECT_TRUE(faults(sine(2, 440, 48000), loop, -24).empty());
    auto cut = faults(sine(2, 440, 47520), loop, -24);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_NE(cut[0].find("seam"), std::string::npos) << cut[0];

    Signal ping = sine(1, 1000, 4800);
    fadeEnds(ping, 0.001, 0.015);
    EXPECT_TRUE(faults(ping, effect, -17).empty());
    EXPECT_TRUE(faults(ping, effect, -16.2).empty()) << "within the band";
    auto abrupt = faults(sine(1, 1010, 4800), effect, -17);  // ends on a non-zero sample
    ASSERT_EQ(abrupt.size(), 1u);
    EXPECT_NE(abrupt[0].find("clicks"), std::string::npos) << abrupt[0];

    for (double db : {-15.5, -18.5}) {
        auto off = faults(ping, effect, db);
        ASSERT_EQ(off.size(), 1u) << db;
        EXPECT_NE(off[0].find("loudness"), std::string::npos) << off[0];
    }
    EXPECT_EQ(faults(ping, loop, -24).size(), 2u) << "mono and too short for the loop";

    // At the right loudness but spiky: a single sample over the ceiling is refused, and one at
    // full scale is called clipping.
    Signal spiky = ping;
    scaleToLoudness(spiky, -17);
    spiky.samples[100] = 0.95f;
    auto spike = problems(spiky, measure(spiky), effect);
    ASSERT_EQ(spike.size(), 1u);
    EXPECT_NE(spike[0].find("ceiling"), std::string::npos) << spike[0];
    spiky.samples[100] = 1.0f;
    spike = problems(spiky, measure(spiky), effect);
    ASSERT_EQ(spike.size(), 1u);
    EXPECT_NE(spike[0].find("clips"), std::string::npos) << spike[0];

    Signal broken = ping;
    scaleToLoudness(broken, -17);
    broken.samples[100] = std::numeric_limits<float>::quiet_NaN();
    auto nan = problems(broken, measure(broken), effect);
    ASSERT_EQ(nan.size(), 1u);
    EXPECT_NE(nan[0].find("NaN"), std::string::npos);
}

}  // namespace
}  // namespace sound_gen_test
}  // namespace sound_gen

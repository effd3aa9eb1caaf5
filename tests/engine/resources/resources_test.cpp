// Sprites and clips from real files: sizes from SVG and PNG headers, decoded WAV and Ogg Vorbis
// samples, and what a missing, broken or outside-the-folders resource gives.
#include "engine/resources/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

#include "engine/audio/mixer.h"
#include "engine/testing/stage.h"
#include "tests/engine/audio/audio_clips.h"

namespace engine::testing {
namespace resources_test {
namespace {

namespace fs = std::filesystem;

// A real 250×120 PNG (1-bit grey, blank), made once with an independent encoder.
constexpr char kPng250x120[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\xfa\x00\x00"
    "\x00\x78\x01\x00\x00\x00\x00\xf3\xef\xd2\x43\x00\x00\x00\x1b\x49\x44\x41\x54\x78\xda\xed"
    "\xc1\x31\x01\x00\x00\x00\xc2\xa0\xf5\x4f\x6d\x0a\x3f\xa0\x00\x00\x00\x80\x97\x01\x0f\x78"
    "\x00\x01\x68\x47\x5d\xc5\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
// The explicit length keeps the zero bytes inside the image: built from the pointer alone, the
// string would end after the eight signature bytes. The minus one drops the literal's own
// terminator.
const std::string kPng(kPng250x120, sizeof kPng250x120 - 1);

// Low byte first, as WAVE files store numbers, whatever the host's byte order: 22050 is 0x5622 and
// goes out as 22 56.
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// The low half goes first, so the four bytes are little-endian as a whole.
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A 16-bit PCM WAVE file; an odd-sized chunk before the samples, as editors leave them.
std::string wav16(std::uint32_t rate, std::uint16_t channels,
                  const std::vector<std::int16_t>& samples, std::uint32_t declaredDataBytes = 0) {
    // The body is built before the RIFF header because the header's size field counts what follows
    // it, starting with these four letters.
    std::string body = "WAVE";
    body += "fmt ";
    put32(body, 16);
    // Format 1 is plain PCM. The two fields derived below must agree with the rate and channels:
    // stereo at 22050 gives 4 bytes a frame and 88200 bytes a second.
    put16(body, 1);
    put16(body, channels);
    put32(body, rate);
    put32(body, rate * channels * 2);
    put16(body, static_cast<std::uint16_t>(channels * 2));
    put16(body, 16);
    body += "LIST";
    // The declared size is 3 though four bytes follow: chunks start at even offsets and the pad is
    // not counted. A reader that steps by the declared size alone would land on the pad and miss
    // the data chunk.
    put32(body, 3);
    body += "abc";
    body += '\0';  // the pad byte of the odd chunk
    body += "data";
    auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    // Zero means the true size. Another value makes the header claim more or less than the file
    // holds, which is how the truncated case is built.
    put32(body, declaredDataBytes ? declaredDataBytes : bytes);
    // The cast keeps the two's complement bits, so -32768 is written as 00 80.
    for (std::int16_t s : samples) put16(body, static_cast<std::uint16_t>(s));
    std::string file = "RIFF";
    put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// Points the resource search at a folder of the test's own. The folder list is not part of the
// Stage, so the fixture saves it and puts it back, and a test that sets other folders does not
// change the next one.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = resources::folders();
        resources::setFolders({folder()});
    }
    // Runs before stage_ is destroyed, so the list stops naming the temporary folder while that
    // Stage still exists.
    void TearDown() override { resources::setFolders(previous_); }

    // One level below the temporary folder, which leaves room for files that exist but lie outside
    // the searched folder.
    fs::path folder() { return stage_.tempFolder() / "res"; }
    // The path is relative to the resource folder and has its extension; loads use the same path
    // without it. The returned full path is what error messages are matched against.
    fs::path put(const std::string& relative, std::string_view bytes) {
        return stage_.writeFile("res/" + relative, bytes);
    }

    Stage stage_;

private:
    std::vector<fs::path> previous_;
};

// The total of one entry at the end also rules out a warning or a note beside the error.
TEST_F(ResourcesTest, AMissingSpriteIsOneErrorAndAnEmptySprite) {
    Sprite sprite = resources::loadSprite("Characters/nobody");
    EXPECT_TRUE(sprite.empty());
    EXPECT_EQ(sprite.size(), Vec2{});
    ASSERT_EQ(stage_.log().count(LogLevel::Error), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "\"Characters/nobody\""), 1);
    stage_.log().expect(LogLevel::Error, "No sprite \"Characters/nobody\"");
    EXPECT_EQ(stage_.log().entries().size(), 1u);
}

struct SvgCase {
    const char* name;
    const char* text;
    Vec2 size;  // world units
    // GoogleTest finds this by argument lookup and prints the case's name in failures instead of
    // the struct's raw bytes.
    friend void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }
};

class SvgSize : public ResourcesTest, public ::testing::WithParamInterface<SvgCase> {};

// A hundred pixels make one world unit, so 250 by 120 becomes 2.5 by 1.2. The tolerance allows for
// float rounding in the unit conversion and the division.
TEST_P(SvgSize, IsTheDeclaredPixelsOverAHundred) {
    put(std::string("Sprites/") + GetParam().name + ".svg", GetParam().text);
    Sprite sprite = resources::loadSprite(std::string("Sprites/") + GetParam().name);
    ASSERT_FALSE(sprite.empty());
    EXPECT_NEAR(sprite.size().x, GetParam().size.x, 1e-5f);
    EXPECT_NEAR(sprite.size().y, GetParam().size.y, 1e-5f);
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
}

// An inch is 96 pixels, so half an inch gives 0.48. A percentage is no absolute size, so the view
// box's last two numbers are used and its -5,-5 origin plays no part. The prologue case hides a 1
// by 1 svg tag in a comment and a closing bracket in an entity's value, and a reader that stops at
// either gets the wrong size or none. It also swaps the attributes and uses single quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgSize,
    ::testing::Values(
        SvgCase{"WidthAndHeight",
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="250" height="120"><rect/></svg>)",
                {2.5f, 1.2f}},
        SvgCase{
            "Pixels", R"(<svg width="250px" height="120px" viewBox="0 0 10 10"/>)", {2.5f, 1.2f}},
        SvgCase{"ViewBoxOnly", R"(<svg viewBox="0 0 300 150"></svg>)", {3.0f, 1.5f}},
        SvgCase{"PercentTakesTheViewBox",
                R"(<svg width="100%" height="100%" viewBox="-5,-5,64,32"/>)",
                {0.64f, 0.32f}},
        SvgCase{"Inches", R"(<svg width="1in" height="0.5in"/>)", {0.96f, 0.48f}},
        SvgCase{"AfterAPrologue",
                "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\" height=\"1\"> -->\n"
                "<!DOCTYPE svg [<!ENTITY arrow \">\">]>\n<svg\n  height='20'\n  width='40'>",
                {0.4f, 0.2f}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ResourcesTest, APngSizeComesFromItsHeader) {
    put("Sprites/blank.png", kPng);
    Sprite sprite = resources::loadSprite("Sprites/blank");
    ASSERT_FALSE(sprite.empty());
    // The header holds 0xfa and 0x78, that is 250 and 120. The outer parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(sprite.size(), (Vec2{2.5f, 1.2f}));
    EXPECT_EQ(sprite.data()->file.filename(), "blank.png");
}

struct BrokenCase {
    const char* name;
    const char* file;  // under the resource folder
    // A std::string rather than a C string, since the PNG cases contain zero bytes.
    std::string bytes;
    const char* reason;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenSprite : public ResourcesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSprite, IsOneErrorNamingTheFile) {
    fs::path file = put(GetParam().file, GetParam().bytes);
    // Loads take the path without its extension, and the message is expected to quote it in that
    // form while also giving the full file name.
    std::string path = fs::path(GetParam().file).replace_extension().string();
    Sprite sprite = resources::loadSprite(path);
    EXPECT_TRUE(sprite.empty());
    EXPECT_EQ(sprite.size(), Vec2{});
    // An assertion that stops the test, because the next line takes the first error and there must
    // be one.
    ASSERT_EQ(stage_.log().count(LogLevel::Error), 1);
    std::string error = stage_.log().texts(LogLevel::Error)[0];
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    stage_.log().expect(LogLevel::Error,
                        str("Cannot load sprite \"", path, "\" from ", file.string()));
    stage_.log().expect(LogLevel::Error, GetParam().reason);
}

std::string damagedPng() {
    std::string bytes = kPng;
    // Eight signature bytes, four of chunk length and four of chunk type come first, so the
    // big-endian width is at 16 to 19. Byte 19 is its lowest: 250 becomes 127.
    bytes[19] = '\x7f';  // the width changes, the chunk's CRC does not
    return bytes;
}

// The 20 bytes of the cut PNG end right after the width, before the height. The html case does
// contain a sized svg element, but not as the root, so it must be refused and the message names
// the root that was found.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSprite,
    ::testing::Values(BrokenCase{"PngWithADamagedHeader", "a.png", damagedPng(), "CRC"},
                      BrokenCase{"PngCutShort", "b.png", kPng.substr(0, 20), "truncated"},
                      BrokenCase{"SvgWithoutASize", "c.svg", "<svg><rect/></svg>", "no absolute"},
                      BrokenCase{"NotAnSvg", "d.svg",
                                 "<html><svg width=\"1\" height=\"1\"/></html>", "<html>"},
                      BrokenCase{"EmptySvg", "e.svg", "", "no root"}),
    [](const auto& test) { return std::string(test.param.name); });

// Six values in two channels are three frames, hence a length of 3 / 22050 seconds. Samples are
// scaled by 1 / 32768, so -32768 is exactly -1 and 32767 falls just short of 1.
TEST_F(ResourcesTest, AWavDecodesToItsSamplesRateAndChannels) {
    put("Audio/beep.wav", wav16(22050, 2, {0, 16384, -32768, 32767, -16384, 8192}));
    AudioClip clip = resources::loadClip("Audio/beep");
    ASSERT_FALSE(clip.empty());
    EXPECT_EQ(clip.data()->sampleRate, 22050);
    EXPECT_EQ(clip.data()->channels, 2);
    // The length comes from the header; the samples wait for the first play.
    EXPECT_DOUBLE_EQ(clip.length(), 3.0 / 22050.0);
    EXPECT_TRUE(clip.data()->samples.empty());
    resources::decode(clip);
    std::vector<float> decoded;
    for (std::size_t i = 0; i < clip.data()->samples.size(); ++i)
        decoded.push_back(clip.data()->sample(i));
    EXPECT_EQ(decoded, (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f, -0.5f, 0.25f}));
    EXPECT_DOUBLE_EQ(clip.length(), 3.0 / 22050.0);
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
}

TEST_F(ResourcesTest, PlayingAClipDecodesItAndAVanishedFileLeavesItSilent) {
    put("Audio/a.wav", wav16(48000, 1, {100, 200, 300}));
    fs::path gone = put("Audio/b.wav", wav16(48000, 1, {100, 200, 300}));
    AudioClip a = resources::loadClip("Audio/a"), b = resources::loadClip("Audio/b");
    // Removed only after both loads: the header has been read, so b is a clip with a length, and
    // the loss can show only when its samples are wanted.
    fs::remove(gone);
    Mixer& mixer = stage_.engine().system<Mixer>();
    Mixer::SourceId id = mixer.addSource({});
    mixer.play(id, a, false);
    // The samples are there as soon as play returns; this test opens no device and waits for no
    // frame.
    EXPECT_EQ(a.data()->samples, (std::vector<AudioSample>{100, 200, 300}));
    EXPECT_TRUE(mixer.isPlaying(id));
    mixer.play(id, b, false);
    EXPECT_FALSE(mixer.isPlaying(id));
    // The length still comes from the header read at load, though no sample could be decoded.
    EXPECT_DOUBLE_EQ(b.length(), 3.0 / 48000.0);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "Cannot decode"), 1);
    stage_.log().expect(LogLevel::Error, "Cannot decode audio clip \"Audio/b\"");
    mixer.playOneShot(id, b, 1);  // tried once only
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 1);
    mixer.removeSource(id);
}

// Four samples are 8 bytes while the header declares 1000. Unlike a file that vanishes later, this
// is caught at load, so the clip is empty and its length is zero.
TEST_F(ResourcesTest, AWavWithMissingSamplesIsRefused) {
    fs::path file = put("Audio/cut.wav", wav16(44100, 1, {1, 2, 3, 4}, 1000));
    AudioClip clip = resources::loadClip("Audio/cut");
    EXPECT_TRUE(clip.empty());
    EXPECT_EQ(clip.length(), 0.0);
    ASSERT_EQ(stage_.log().count(LogLevel::Error), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, file.string()), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "truncated"), 1);
    stage_.log().expect(LogLevel::Error, file.string() + ": truncated");
}

// A stereo tone through the real encoder, made once per run: 96017 frames, enough for several
// pages, and a length no Vorbis block size divides, so the decoder must trim the last block.
constexpr std::size_t kOggFrames = 96017;
// A different pitch in each channel makes swapped channels show up. Half of full scale leaves
// headroom, so the encoder's error does not push peaks into clipping.
float toneAt(std::size_t frame, int channel) {
    double hz = channel == 0 ? 440.0 : 660.0;
    return float(0.5 * std::sin(2 * std::numbers::pi * hz * double(frame) / 48000.0));
}
// The bytes live in a static, so the reference outlasts the Stage whose folder they were made in.
// When the encoder fails they stay empty, the next caller tries again, and the tests that use them
// assert that they are not empty.
const std::string& oggTone(Stage& stage) {
    static std::string bytes;
    if (!bytes.empty()) return bytes;
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < kOggFrames; ++i)
        for (int c = 0; c < 2; ++c) samples.push_back(sampleFromFloat(toneAt(i, c)));
    // The encoder refuses the odd-sized chunk the helper puts before the samples: cut it.
    std::string plain = wav16(48000, 2, samples);
    // The RIFF header takes 12 bytes and the format chunk 24, so the extra chunk starts at 36. It
    // is 12 long: 8 of header, 3 of content and 1 of padding.
    plain.erase(36, 12);
    // The size in the header still counts the bytes just cut, so it is written again,
    // little-endian at offset 4. It leaves out the 8 bytes of the tag and the size itself.
    std::uint32_t riff = std::uint32_t(plain.size() - 8);
    for (std::size_t i = 0; i < 4; ++i) plain[4 + i] = char(riff >> (8 * i));
    fs::path wav = stage.writeFile("tone.wav", plain);
    fs::path ogg = stage.tempFolder() / "tone.ogg";
    // The fixed serial keeps the stream from getting a random number, and the quotes keep paths
    // with spaces whole.
    std::string command = std::string(REDRUN_OGGENC) + " --quiet --quality=4 --serial=1 -o \"" +
                          ogg.string() + "\" \"" + wav.string() + "\"";
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(ogg, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
}

// Where the file's last Ogg page starts.
std::size_t lastPage(const std::string& ogg) {
    // An Ogg page opens with these four bytes, so the last match is the start of the last page.
    return ogg.rfind("OggS");
}

TEST_F(ResourcesTest, AnOggDecodesToItsExactLengthAndCloseToWhatWasEncoded) {
    ASSERT_FALSE(oggTone(stage_).empty()) << "oggenc failed";
    put("Audio/tone.ogg", oggTone(stage_));
    AudioClip clip = resources::loadClip("Audio/tone");
    ASSERT_FALSE(clip.empty());
    // A reference into the clip's data, so the samples that decode() fills in later are seen
    // through it.
    const AudioClipData& d = *clip.data();
    EXPECT_EQ(d.sampleRate, 48000);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.fileFrames, kOggFrames);
    EXPECT_TRUE(d.samples.empty()) << "the header is read without decoding";
    resources::decode(clip);
    ASSERT_EQ(d.samples.size(), 2 * kOggFrames);
    double worst = 0;
    for (std::size_t i = 0; i < kOggFrames; ++i)
        for (int c = 0; c < 2; ++c)
            worst =
                std::max(worst, double(std::fabs(d.sample(2 * i + std::size_t(c)) - toneAt(i, c))));
    // Vorbis is lossy, so the match is only close. The bound is still tight enough to catch a slip
    // of one frame: near a zero crossing that alone changes the 440 Hz tone by about 0.029 and the
    // 660 Hz tone by about 0.043.
    EXPECT_LT(worst, 0.02) << "channels in order, no shift in time";
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
}

// Without threads (a page) a track decodes a slice at a time; what it ends with is decode()'s.
TEST_F(ResourcesTest, AnOggDecodedInSlicesIsTheClipDecodeGives) {
    ASSERT_FALSE(oggTone(stage_).empty()) << "oggenc failed";
    put("Audio/tone.ogg", oggTone(stage_));
    AudioClip whole = resources::loadClip("Audio/tone");
    resources::decode(whole);
    // Without this the second load would return the clip that is already decoded, and there would
    // be nothing left to slice. The first clip keeps its samples, which are compared below.
    resources::clearCache();
    AudioClip sliced = resources::loadClip("Audio/tone");
    ASSERT_NE(sliced.data(), whole.data());
    resources::ClipDecoding slices(sliced);
    // Starts at one because the step that finishes returns true and never enters the loop body.
    int steps = 1;
    while (!slices.step(0)) {
        EXPECT_TRUE(sliced.data()->samples.empty()) << "samples shown before they are whole";
        ++steps;
    }
    EXPECT_GT(steps, 10) << "a step of no time decodes one slice";
    EXPECT_EQ(sliced.data()->samples, whole.data()->samples);
    EXPECT_EQ(sliced.data()->fileFrames, kOggFrames);
    EXPECT_TRUE(slices.step(0)) << "done stays done";
    resources::ClipDecoding again(sliced);
    EXPECT_TRUE(again.step(0)) << "a decoded clip has nothing left to decode";
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
}

// The page's mixer: with a device and no threads, a track's first play holds up no frame with
// its whole decode. It waits, decoding a slice in each frame's end, then plays.
TEST_F(ResourcesTest, WithoutThreadsATrackDecodesOverFramesThenPlays) {
    ASSERT_FALSE(oggTone(stage_).empty()) << "oggenc failed";
    put("Audio/tone.ogg", oggTone(stage_));
    AudioDriver driver("dummy");
    Mixer& mixer = stage_.engine().system<Mixer>();
    mixer.setDecodingThreads(false);
    ASSERT_TRUE(mixer.openDevice());
    auto& source = playing(stage_, resources::loadClip("Audio/tone"));
    const AudioClipData& d = *source.clip().data();
    EXPECT_TRUE(source.isPlaying()) << "waiting counts as playing";
    // The source reports that it plays while no voice exists yet. The loop below uses the voice
    // count to see when the sound really starts.
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_TRUE(d.samples.empty()) << "decoded in the frame that asked";
    int frames = 0;
    // The limit turns a track that never starts into failed checks instead of an endless test.
    while (mixer.voiceCount() == 0 && frames < 10000) {
        stage_.frame();
        ++frames;
    }
    EXPECT_GT(frames, 1) << "decoded in one frame's end";
    EXPECT_EQ(mixer.voiceCount(), 1);
    EXPECT_EQ(d.samples.size(), 2 * kOggFrames);
    // Closed by hand because the mixer belongs to the fixture's Stage, which outlives this body,
    // while the driver is a local that goes at its end.
    mixer.closeDevice();
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
}

struct BrokenOggCase {
    const char* name;
    // A function rather than ready bytes: the good stream needs a Stage to be encoded, and none
    // exists when the table is set up.
    std::string (*make)(const std::string& good);
    bool loads;  // the header passes and the fault shows when it is played
};

// The checksum of the page at `at` made right again after an edit, so the page is valid but
// wrong. Ogg's CRC-32: polynomial 0x04C11DB7, not reflected, from zero, over the whole page.
void fixChecksum(std::string& ogg, std::size_t at) {
    // Byte 26 of a page header is the number of segments and their lengths follow from byte 27.
    // The page ends after the sum of those lengths: two segments of 255 and 10 end it at 27 + 2 +
    // 265 = 294 bytes.
    std::size_t segments = static_cast<unsigned char>(ogg[at + 26]);
    std::size_t end = at + 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) end += static_cast<unsigned char>(ogg[at + 27 + i]);
    // The checksum is computed with its own field, bytes 22 to 25, taken as zero, so the old value
    // must go first.
    for (std::size_t i = 0; i < 4; ++i) ogg[at + 22 + i] = 0;
    std::uint32_t crc = 0;
    for (std::size_t i = at; i < end; ++i) {
        crc ^= std::uint32_t(static_cast<unsigned char>(ogg[i])) << 24;
        // The shift binds tighter than the exclusive or: the register moves left one bit, then the
        // polynomial is mixed in if the bit shifted out was set.
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    for (std::size_t i = 0; i < 4; ++i) ogg[at + 22 + i] = char(crc >> (8 * i));
}

std::string setLastGranule(const std::string& ogg, std::uint64_t frames) {
    std::string out = ogg;
    std::size_t at = lastPage(ogg);
    // Bytes 6 to 13 hold the granule position, little-endian. On the last page of a Vorbis stream
    // it gives the total number of frames.
    for (std::size_t i = 0; i < 8; ++i) out[at + 6 + i] = char(frames >> (8 * i));
    fixChecksum(out, at);
    return out;
}

// The comment header claiming 2^29 + 1 comments: a count whose table, at 8 bytes an entry,
// wraps a 32-bit size to 8 bytes.
std::string hugeCommentCount(const std::string& ogg) {
    std::string out = ogg;
    // The search starts at 4 to pass over the first page, which holds the identification header
    // alone. The comment header begins the second page.
    std::size_t page = ogg.find("OggS", 4);
    std::size_t packet = page + 27 + std::size_t(static_cast<unsigned char>(ogg[page + 26]));
    std::size_t vendor = 0;
    // The packet opens with a type byte and the six letters of vorbis, so the vendor text's length
    // is at 7, the text at 11, and the comment count right after the text.
    for (std::size_t i = 0; i < 4; ++i)
        vendor |= std::size_t(static_cast<unsigned char>(ogg[packet + 7 + i])) << (8 * i);
    std::uint32_t count = (1u << 29) + 1;
    for (std::size_t i = 0; i < 4; ++i) out[packet + 11 + vendor + i] = char(count >> (8 * i));
    // With a stale checksum the page could be rejected for that alone, and the count would not be
    // put to the test.
    fixChecksum(out, page);
    return out;
}

// The 60 bytes of HeadersOnly are the 58-byte first page and two bytes of the next. The last two
// cases load because the header only states a length, here 144017 or 48017 frames, and decoding is
// what shows that the stream holds 96017.
const BrokenOggCase kBrokenOggs[] = {
    {"Empty", [](const std::string&) { return std::string(); }, false},
    {"Garbage",
     [](const std::string& good) {
         // Keeps the page tag and the length of the good file, so only the content after the tag
         // is wrong. The filler is computed, so it is the same in each run.
         std::string out = "OggS";
         for (std::size_t i = 4; i < good.size(); ++i) out += char(i * 7919 % 251);
         return out;
     },
     false},
    {"CutMidPage", [](const std::string& good) { return good.substr(0, good.size() * 2 / 3); },
     false},
    // Whole pages, but not the last: read alone, it looks like a shorter stream.
    {"CutAtAPage", [](const std::string& good) { return good.substr(0, lastPage(good)); }, false},
    {"HeadersOnly", [](const std::string& good) { return good.substr(0, 60); }, false},
    {"CommentCountPastItsPacket", hugeCommentCount, false},
    {"LastPageClaimsMore",
     [](const std::string& good) { return setLastGranule(good, kOggFrames + 48000); }, true},
    {"LastPageClaimsFewer",
     [](const std::string& good) { return setLastGranule(good, kOggFrames - 48000); }, true},
};

class BrokenOgg : public ResourcesTest, public ::testing::WithParamInterface<BrokenOggCase> {};

TEST_P(BrokenOgg, IsOneErrorAndASilentClip) {
    ASSERT_FALSE(oggTone(stage_).empty()) << "oggenc failed";
    fs::path file = put("Audio/bad.ogg", GetParam().make(oggTone(stage_)));
    AudioClip clip = resources::loadClip("Audio/bad");
    EXPECT_EQ(clip.empty(), !GetParam().loads);
    if (clip) {
        EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
        Mixer& mixer = stage_.engine().system<Mixer>();
        Mixer::SourceId id = mixer.addSource({});
        mixer.play(id, clip, true);
        EXPECT_FALSE(mixer.isPlaying(id));
        EXPECT_TRUE(clip.data()->samples.empty());
        mixer.removeSource(id);
        // Decoded a slice at a time, the same error and the same silence.
        resources::clearCache();
        AudioClip again = resources::loadClip("Audio/bad");
        resources::ClipDecoding slices(again);
        // step() returns true on failure as well, or this loop would not end.
        while (!slices.step(0)) {
        }
        EXPECT_TRUE(again.data()->samples.empty());
    }
    // A clip that loads fails twice, once through the mixer and once in slices. One that does not
    // load fails once, at the load.
    const int errors = GetParam().loads ? 2 : 1;
    EXPECT_EQ(stage_.log().count(LogLevel::Error), errors);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, file.string()), errors);
    stage_.log().expect(LogLevel::Error, str("audio clip \"Audio/bad\" from ", file.string()));
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenOgg, ::testing::ValuesIn(kBrokenOggs),
                         [](const auto& p) { return std::string(p.param.name); });

// The searched folder is res inside the temporary one, so the first path climbs straight out of
// it. The second goes into Sprites and then up twice, which shows that looking only at the start
// of a path is not enough.
TEST_F(ResourcesTest, PathsOutsideTheFoldersAreRefused) {
    // Real files sit where each refused path would lead.
    stage_.writeFile("secret.svg", R"(<svg width="1" height="1"/>)");
    stage_.writeFile("secret.wav", wav16(8000, 1, {0}));
    const fs::path absolute = stage_.tempFolder() / "secret";
    for (const std::string& path :
         {std::string("../secret"), std::string("Sprites/../../secret"), absolute.string()}) {
        // Cleared for each path so that the counts below belong to it alone. Three calls follow
        // but two errors are expected: find() refuses without logging one.
        stage_.log().clear();
        EXPECT_FALSE(resources::find(ResourceKind::Sprite, path)) << path;
        EXPECT_TRUE(resources::loadSprite(path).empty()) << path;
        EXPECT_TRUE(resources::loadClip(path).empty()) << path;
        EXPECT_EQ(stage_.log().count(LogLevel::Error, "Refused"), 2) << path;
        EXPECT_EQ(stage_.log().count(LogLevel::Error, '"' + path + '"'), 2) << path;
        stage_.log().expect(LogLevel::Error, str("Refused sprite path \"", path, "\""));
        stage_.log().expect(LogLevel::Error, str("Refused audio clip path \"", path, "\""));
    }
}

// The sizes tell which file was taken: 1 by 1 is the first folder's SVG, 2.5 by 1.2 would be the
// PNG beside it and 3 by 3 the second folder's SVG. The other name exists only in the second
// folder, so the search must go on past the first.
TEST_F(ResourcesTest, FoldersAreSearchedInOrderAndSvgBeforePng) {
    fs::path second = stage_.tempFolder() / "more";
    resources::setFolders({folder(), second});
    put("both.svg", R"(<svg width="100" height="100"/>)");
    put("both.png", kPng);
    stage_.writeFile("more/both.svg", R"(<svg width="300" height="300"/>)");
    stage_.writeFile("more/late.png", kPng);

    Sprite both = resources::loadSprite("both");
    EXPECT_EQ(both.data()->file, folder() / "both.svg");
    EXPECT_EQ(both.size(), (Vec2{1.0f, 1.0f}));
    EXPECT_EQ(resources::find(ResourceKind::Sprite, "late"), second / "late.png");
    EXPECT_EQ(resources::loadSprite("late").size(), (Vec2{2.5f, 1.2f}));
    EXPECT_EQ(resources::loadSprite("both"), both) << "loaded once, then cached";
}

}  // namespace
}  // namespace resources_test
}  // namespace engine::testing

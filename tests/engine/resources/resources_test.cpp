// Sprites and clips from real files: sizes from SVG and PNG headers, decoded WAV samples, and
// what a missing, broken or outside-the-folders resource gives.
#include "engine/resources/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "engine/audio/mixer.h"
#include "engine/testing/stage.h"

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
const std::string kPng(kPng250x120, sizeof kPng250x120 - 1);

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A 16-bit PCM WAVE file; an odd-sized chunk before the samples, as editors leave them.
std::string wav16(std::uint32_t rate, std::uint16_t channels,
                  const std::vector<std::int16_t>& samples, std::uint32_t declaredDataBytes = 0) {
    std::string body = "WAVE";
    body += "fmt ";
    put32(body, 16);
    put16(body, 1);
    put16(body, channels);
    put32(body, rate);
    put32(body, rate * channels * 2);
    put16(body, static_cast<std::uint16_t>(channels * 2));
    put16(body, 16);
    body += "LIST";
    put32(body, 3);
    body += "abc";
    body += '\0';  // the pad byte of the odd chunk
    body += "data";
    auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    put32(body, declaredDataBytes ? declaredDataBytes : bytes);
    for (std::int16_t s : samples) put16(body, static_cast<std::uint16_t>(s));
    std::string file = "RIFF";
    put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = resources::folders();
        resources::setFolders({folder()});
    }
    void TearDown() override { resources::setFolders(previous_); }

    fs::path folder() { return stage_.tempFolder() / "res"; }
    fs::path put(const std::string& relative, std::string_view bytes) {
        return stage_.writeFile("res/" + relative, bytes);
    }

    Stage stage_;

private:
    std::vector<fs::path> previous_;
};

TEST_F(ResourcesTest, AMissingSpriteIsOneErrorAndAnEmptySprite) {
    Sprite sprite = resources::loadSprite("Characters/nobody");
    EXPECT_TRUE(sprite.empty());
    EXPECT_EQ(sprite.size(), Vec2{});
    ASSERT_EQ(stage_.log().count(LogLevel::Error), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "\"Characters/nobody\""), 1);
    EXPECT_EQ(stage_.log().entries().size(), 1u);
}

struct SvgCase {
    const char* name;
    const char* text;
    Vec2 size;  // world units
    friend void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }
};

class SvgSize : public ResourcesTest, public ::testing::WithParamInterface<SvgCase> {};

TEST_P(SvgSize, IsTheDeclaredPixelsOverAHundred) {
    put(std::string("Sprites/") + GetParam().name + ".svg", GetParam().text);
    Sprite sprite = resources::loadSprite(std::string("Sprites/") + GetParam().name);
    ASSERT_FALSE(sprite.empty());
    EXPECT_NEAR(sprite.size().x, GetParam().size.x, 1e-5f);
    EXPECT_NEAR(sprite.size().y, GetParam().size.y, 1e-5f);
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 0);
}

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
    EXPECT_EQ(sprite.size(), (Vec2{2.5f, 1.2f}));
    EXPECT_EQ(sprite.data()->file.filename(), "blank.png");
}

struct BrokenCase {
    const char* name;
    const char* file;  // under the resource folder
    std::string bytes;
    const char* reason;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenSprite : public ResourcesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSprite, IsOneErrorNamingTheFile) {
    fs::path file = put(GetParam().file, GetParam().bytes);
    std::string path = fs::path(GetParam().file).replace_extension().string();
    Sprite sprite = resources::loadSprite(path);
    EXPECT_TRUE(sprite.empty());
    EXPECT_EQ(sprite.size(), Vec2{});
    ASSERT_EQ(stage_.log().count(LogLevel::Error), 1);
    std::string error = stage_.log().texts(LogLevel::Error)[0];
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

std::string damagedPng() {
    std::string bytes = kPng;
    bytes[19] = '\x7f';  // the width changes, the chunk's CRC does not
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSprite,
    ::testing::Values(BrokenCase{"PngWithADamagedHeader", "a.png", damagedPng(), "CRC"},
                      BrokenCase{"PngCutShort", "b.png", kPng.substr(0, 20), "truncated"},
                      BrokenCase{"SvgWithoutASize", "c.svg", "<svg><rect/></svg>", "no absolute"},
                      BrokenCase{"NotAnSvg", "d.svg",
                                 "<html><svg width=\"1\" height=\"1\"/></html>", "<html>"},
                      BrokenCase{"EmptySvg", "e.svg", "", "no root"}),
    [](const auto& test) { return std::string(test.param.name); });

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
    fs::remove(gone);
    Mixer& mixer = stage_.engine().system<Mixer>();
    Mixer::SourceId id = mixer.addSource({});
    mixer.play(id, a, false);
    EXPECT_EQ(a.data()->samples, (std::vector<AudioSample>{100, 200, 300}));
    EXPECT_TRUE(mixer.isPlaying(id));
    mixer.play(id, b, false);
    EXPECT_FALSE(mixer.isPlaying(id));
    EXPECT_DOUBLE_EQ(b.length(), 3.0 / 48000.0);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "Cannot decode"), 1);
    mixer.playOneShot(id, b, 1);  // tried once only
    EXPECT_EQ(stage_.log().count(LogLevel::Error), 1);
    mixer.removeSource(id);
}

TEST_F(ResourcesTest, AWavWithMissingSamplesIsRefused) {
    fs::path file = put("Audio/cut.wav", wav16(44100, 1, {1, 2, 3, 4}, 1000));
    AudioClip clip = resources::loadClip("Audio/cut");
    EXPECT_TRUE(clip.empty());
    EXPECT_EQ(clip.length(), 0.0);
    ASSERT_EQ(stage_.log().count(LogLevel::Error), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, file.string()), 1);
    EXPECT_EQ(stage_.log().count(LogLevel::Error, "truncated"), 1);
}

TEST_F(ResourcesTest, PathsOutsideTheFoldersAreRefused) {
    // Real files sit where each refused path would lead.
    stage_.writeFile("secret.svg", R"(<svg width="1" height="1"/>)");
    stage_.writeFile("secret.wav", wav16(8000, 1, {0}));
    const fs::path absolute = stage_.tempFolder() / "secret";
    for (const std::string& path :
         {std::string("../secret"), std::string("Sprites/../../secret"), absolute.string()}) {
        stage_.log().clear();
        EXPECT_FALSE(resources::find(ResourceKind::Sprite, path)) << path;
        EXPECT_TRUE(resources::loadSprite(path).empty()) << path;
        EXPECT_TRUE(resources::loadClip(path).empty()) << path;
        EXPECT_EQ(stage_.log().count(LogLevel::Error, "Refused"), 2) << path;
        EXPECT_EQ(stage_.log().count(LogLevel::Error, '"' + path + '"'), 2) << path;
    }
}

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

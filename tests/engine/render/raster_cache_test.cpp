// Rasterised sprites kept on disk: a second canvas reads them back instead of rasterising, and
// an entry that is damaged or older than its SVG is rasterised again and rewritten.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/raster_cache_sdl.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace raster_cache_test {
namespace {

namespace fs = std::filesystem;

// Checks the disk store of rasterised sprites by drawing one scene on a new canvas several times
// and reading the rasterisation counter before and after each draw. A new canvas holds no picture
// yet, so a difference of zero means the picture was read back from disk. Other tests damage the
// stored entry or change the SVG and then look at colour and count together, because a wrong
// picture and a needless rasterisation are separate failures. The last test leaves the renderer
// out and compares the entry's bands with the loaded picture byte by byte.
std::string square(const char* fill) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" )") +
           R"(viewBox="0 0 100 100"><rect width="100" height="100" fill=")" + fill + R"("/></svg>)";
}

// The stage owns the camera and the sprite; `shown` only points into it and must not outlive the
// rig.
struct CacheRig {
    Stage stage;
    SpriteRenderer* shown = nullptr;
    CacheRig() {
        // The same size as the canvas in drawFresh, so the world origin the camera looks at falls
        // on its middle pixel.
        stage.setScreenSize(108, 192);
        // The file has to exist and the folder has to be set before loadSprite looks for it below.
        stage.writeFile("resources/Test/square.svg", square("#ff0000"));
        resources::setFolders({stage.tempFolder() / "resources"});
        auto& camera = stage.createWith<Camera>("Main Camera");
        camera.object().setTag("MainCamera");
        camera.placement().setPosition({0, 0, -10});
        auto& r = stage.createWith<SpriteRenderer>("Square");
        r.sprite = resources::loadSprite("Test/square");
        shown = &r;
    }
    // The resource folders are global, so they are cleared before the stage with its temporary
    // folder goes away.
    ~CacheRig() { resources::setFolders({}); }

    // Draws the scene on a fresh canvas (nothing kept in memory): the centre's colour and how
    // many pictures that rasterised.
    std::pair<Color, long long> drawFresh() {
        auto canvas = makeOffscreenCanvas(108, 192);
        // The counter belongs to no single canvas, so only the difference tells what this draw
        // did.
        long long before = raster_cache::rasterised();
        stage.engine().system<Renderer>().drawTo(*canvas);
        // Half of 108 × 192 is (54, 96), well inside the sprite, away from its blended edges.
        return {canvas->readPixel(54, 96), raster_cache::rasterised() - before};
    }
    // Directory order is unspecified, so a test may index the result only after it has checked
    // that there is a single entry.
    std::vector<fs::path> entries() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(raster_cache::folder())) out.push_back(e);
        return out;
    }
};

bool isRed(Color c) {
    return c.r > 0.95f && c.g < 0.05f && c.b < 0.05f;
}

TEST(RasterCache, ASecondCanvasReadsThePictureBackInsteadOfRasterising) {
    CacheRig rig;
    auto [first, rasterisedFirst] = rig.drawFresh();
    EXPECT_TRUE(isRed(first));
    EXPECT_EQ(rasterisedFirst, 1);
    ASSERT_EQ(rig.entries().size(), 1u);

    auto [second, rasterisedSecond] = rig.drawFresh();
    // An exact comparison, with no tolerance: reading back must give the very colour that
    // rasterising gave.
    EXPECT_EQ(second, first);
    EXPECT_EQ(rasterisedSecond, 0);
}

// The build's pictures (the menu's first frame) are read where the data folder has none, and
// never written to.
TEST(RasterCache, TheBuildsPicturesAreReadWhenTheDataFolderHasNone) {
    CacheRig rig;
    rig.drawFresh();
    const fs::path built = rig.stage.tempFolder() / "built";
    fs::rename(raster_cache::folder(), built);
    raster_cache::setBuiltFolder(built);
    auto [colour, rasterised] = rig.drawFresh();
    raster_cache::setBuiltFolder({});
    EXPECT_TRUE(isRed(colour));
    EXPECT_EQ(rasterised, 0);
    EXPECT_FALSE(fs::exists(raster_cache::folder())) << "the build's folder is only read";
}

TEST(RasterCache, APictureThatKeepsItsProportionsIsKeptToo) {
    CacheRig rig;
    // 6 × 11 units at 19.2 pixels a unit, asked for at a rounded-up 128 × 224 pixels: drawn
    // narrower than asked, its proportions kept.
    rig.stage.writeFile("resources/Test/tall.svg",
                        R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="1100" )"
                        R"(viewBox="0 0 600 1100"><rect width="600" height="1100" )"
                        R"(fill="#ff0000"/></svg>)");
    // Swapped before the first draw, so the square is never rasterised and the count of one
    // belongs to this picture. The scale is the smaller of 128 / 600 and 224 / 1100, about 0.204,
    // which makes it some 122 pixels wide instead of 128.
    rig.shown->sprite = resources::loadSprite("Test/tall");
    auto [first, rasterisedFirst] = rig.drawFresh();
    EXPECT_TRUE(isRed(first));
    EXPECT_EQ(rasterisedFirst, 1);
    auto [second, rasterisedSecond] = rig.drawFresh();
    EXPECT_EQ(second, first);
    // Fails if the narrower picture is taken for a damaged entry because its width is not the one
    // asked for.
    EXPECT_EQ(rasterisedSecond, 0);
}

TEST(RasterCache, ADamagedEntryIsRasterisedAgainAndRewritten) {
    struct Damage {
        const char* name;
        void (*apply)(const fs::path&);
    } damages[] = {
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"pixels overwritten",
         [](const fs::path& f) {
             // Opening for both reading and writing keeps the contents; opening for output alone
             // would empty the file.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             // The file keeps its length, so a check of the size alone would not notice this
             // damage.
             io.seekp(std::streamoff(fs::file_size(f) - 16));
             io.write("garbagegarbage!!", 16);
         }},
        {"longer", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // A new rig for each kind of damage, so the entry harmed here is the one just written.
        CacheRig rig;
        rig.drawFresh();
        ASSERT_EQ(rig.entries().size(), 1u);
        d.apply(rig.entries()[0]);

        auto [colour, rasterised] = rig.drawFresh();
        EXPECT_TRUE(isRed(colour));
        // One rasterisation shows that the entry was refused, the red centre that none of its
        // damage reached the canvas.
        EXPECT_EQ(rasterised, 1);
        EXPECT_EQ(rig.drawFresh().second, 0);  // rewritten whole
    }
}

TEST(RasterCache, AFolderInAnEntrysPlaceIsReportedOnceAndReplaced) {
    CacheRig rig;
    rig.drawFresh();
    ASSERT_EQ(rig.entries().size(), 1u);
    const fs::path entry = rig.entries()[0];
    fs::remove(entry);
    fs::create_directories(entry / "inside");
    std::ofstream(entry / "inside" / "file") << "x";
    rig.stage.log().expect(LogLevel::Warning, "is a folder; replacing it");

    auto [colour, rasterised] = rig.drawFresh();
    EXPECT_TRUE(isRed(colour));
    EXPECT_EQ(rasterised, 1);
    EXPECT_TRUE(fs::is_regular_file(entry));
    EXPECT_EQ(rig.drawFresh().second, 0);  // read back from the entry that replaced it
    EXPECT_EQ(rig.stage.log().count(LogLevel::Warning, "is a folder"), 1);
}

TEST(RasterCache, AChangedSvgIsRasterisedAgain) {
    CacheRig rig;
    rig.drawFresh();
    fs::path svg = rig.stage.tempFolder() / "resources/Test/square.svg";
    // Taken before the rewrite, so the new time is two seconds past the old one however coarse the
    // file clock is.
    auto stamp = fs::last_write_time(svg);
    // Both colours take seven characters, so the file keeps its length and its size does not give
    // the change away.
    rig.stage.writeFile("resources/Test/square.svg", square("#00ff00"));
    fs::last_write_time(svg, stamp + std::chrono::seconds(2));  // coarse clocks tick late

    auto [colour, rasterised] = rig.drawFresh();
    EXPECT_EQ(rasterised, 1);
    EXPECT_GT(colour.g, 0.95f);
    EXPECT_LT(colour.r, 0.05f);
}

std::vector<std::string>& releasedNames() {
    static std::vector<std::string> names;
    return names;
}

// A page lets go of an entry's file once its picture is a texture, and takes it back when the
// canvas lets the picture go: the canvas names the entry then, and only then. The desktop sets
// no hook, and its files stay where they are.
TEST(RasterCache, APictureLetGoNamesItsEntryAndTheFileStays) {
    CacheRig rig;
    auto canvas = makeOffscreenCanvas(108, 192);
    auto& renderer = rig.stage.engine().system<Renderer>();
    releasedNames().clear();
    raster_cache::setReleased([](const char* name) { releasedNames().emplace_back(name); });
    // The first frame draws a rounded-up picture, the second one of the exact size (two
    // entries); drawn on and on, only the rounded-up one is let go.
    for (int i = 0; i < 400; ++i) renderer.drawTo(*canvas);
    std::vector<std::string> names;
    for (const fs::path& e : rig.entries()) names.push_back(e.filename().string());
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(releasedNames().size(), 1u);
    const std::string rounded = releasedNames()[0];
    const std::string exact = names[0] == rounded ? names[1] : names[0];
    EXPECT_NE(std::find(names.begin(), names.end(), rounded), names.end());
    // Hidden: let go after a few seconds' frames unused, once.
    rig.shown->setEnabled(false);
    for (int i = 0; i < 200; ++i) renderer.drawTo(*canvas);
    EXPECT_EQ(releasedNames().size(), 1u) << "let go too soon";
    for (int i = 0; i < 400; ++i) renderer.drawTo(*canvas);
    raster_cache::setReleased(nullptr);
    EXPECT_EQ(releasedNames(), (std::vector<std::string>{rounded, exact}));
    EXPECT_EQ(rig.entries().size(), 2u) << "the desktop keeps its files";

    // Shown again, the picture comes back from its entry.
    rig.shown->setEnabled(true);
    const long long before = raster_cache::rasterised();
    renderer.drawTo(*canvas);
    renderer.drawTo(*canvas);
    EXPECT_TRUE(isRed(canvas->readPixel(54, 96)));
    EXPECT_EQ(raster_cache::rasterised() - before, 0);
}

// Big pictures reach their texture in bands of rows: the bands must add up to the picture the
// cache holds (here with a last band of one row, whose bytes are no multiple of 8), and a
// damaged entry must be refused.
TEST(RasterCache, StreamsAnEntryInBandsThatAddUpToThePicture) {
    CacheRig rig;
    rig.stage.writeFile("resources/Test/stripes.svg",
                        R"(<svg xmlns="http://www.w3.org/2000/svg" width="101" height="129">)"
                        R"(<rect width="101" height="129" fill="#0000ff"/>)"
                        R"(<rect y="40" width="60" height="70" fill="#ff8000"/></svg>)");
    Sprite sprite = resources::loadSprite("Test/stripes");
    ASSERT_TRUE(sprite);
    const SpriteData& data = *sprite.data();
    // The callback accepts whatever it gets, so a false result can only come from stream itself:
    // it reports a missing entry and does not rasterise one.
    EXPECT_FALSE(raster_cache::stream(data, 101, 129, [](const void*, int, int, int) {
        return true;
    })) << "nothing kept yet";
    // Rasterises and leaves the entry on disk that the stream call below reads. The surface is the
    // caller's to free, hence the copy of its pixels first.
    SDL_Surface* picture = raster_cache::load(data, 101, 129);
    ASSERT_NE(picture, nullptr);
    const std::size_t bytes = std::size_t(picture->pitch) * std::size_t(picture->h);
    std::string whole(static_cast<const char*>(picture->pixels), bytes);
    SDL_FreeSurface(picture);

    std::string streamed;
    int nextRow = 0;
    bool ok = raster_cache::stream(data, 101, 129,
                                   [&](const void* pixels, int firstRow, int rows, int pitch) {
                                       // Bands must come from the top down with no gap and no
                                       // overlap, or appending them would not rebuild the picture.
                                       EXPECT_EQ(firstRow, nextRow);
                                       EXPECT_EQ(pitch, 101 * 4);
                                       nextRow += rows;
                                       streamed.append(static_cast<const char*>(pixels),
                                                       std::size_t(rows) * std::size_t(pitch));
                                       return true;
                                   });
    EXPECT_TRUE(ok);
    EXPECT_EQ(nextRow, 129);
    // Compared inside EXPECT_TRUE, so a mismatch does not print 404 × 129 = 52,116 bytes twice.
    EXPECT_TRUE(streamed == whole);

    fs::path entry;
    // The picture's entry is known by being larger than its bare pixels, which holds as long as
    // they are stored uncompressed with some data beside them.
    for (const fs::path& e : rig.entries())
        if (fs::file_size(e) > bytes) entry = e;
    ASSERT_FALSE(entry.empty());
    {
        // The inner block closes the file, so the two bytes are written out before stream reads
        // the entry again.
        std::fstream io(entry, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(std::streamoff(fs::file_size(entry) - 2));
        io.write("!!", 2);
    }
    EXPECT_FALSE(raster_cache::stream(data, 101, 129, [](const void*, int, int, int) {
        return true;
    })) << "a damaged last row";
}

}  // namespace
}  // namespace raster_cache_test
}  // namespace engine::testing

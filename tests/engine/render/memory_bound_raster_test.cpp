// A camera zoomed far in draws sprites far larger than the screen: their pictures are no larger
// than the screen justifies, in memory and in the raster cache, and sprites out of sight are not
// rasterised at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_sdl.h"
#include "engine/render/raster_cache_sdl.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace memory_bound_raster_test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 108, kHeight = 192;
// Twice the screen's larger side.
constexpr int kLimit = SdlCanvas::kRasterScreens * kHeight;

struct ZoomRig {
    Stage stage;
    Camera* camera = nullptr;
    ZoomRig() {
        stage.setScreenSize(kWidth, kHeight);
        // One unit square, red, with a white centre (the sprite's middle tenth) to show which
        // part of the picture a zoomed-in screen holds.
        stage.writeFile("resources/Test/square.svg",
                        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" )"
                        R"(viewBox="0 0 100 100"><rect width="100" height="100" fill="#ff0000"/>)"
                        R"(<rect x="45" y="45" width="10" height="10" fill="#ffffff"/></svg>)");
        resources::setFolders({stage.tempFolder() / "resources"});
        camera = &stage.createWith<Camera>("Main Camera");
        camera->object().setTag("MainCamera");
        camera->placement().setPosition({0, 0, -10});
    }
    ~ZoomRig() { resources::setFolders({}); }

    SpriteRenderer& square(Vec3 at, float rotation = 0) {
        auto& r = stage.createWith<SpriteRenderer>("Square");
        r.sprite = resources::loadSprite("Test/square");
        r.placement().setPosition(at);
        r.placement().setRotation(rotation);
        return r;
    }
    // Draws on a fresh canvas (nothing kept in memory) and says how many pictures it made.
    long long draw(Canvas& canvas) {
        long long before = raster_cache::rasterised();
        stage.engine().system<Renderer>().drawTo(canvas);
        return raster_cache::rasterised() - before;
    }
    long long drawFresh() {
        auto canvas = makeOffscreenCanvas(kWidth, kHeight);
        return draw(*canvas);
    }
    struct Held {
        std::size_t entries = 0;
        std::uintmax_t bytes = 0;
    };
    Held held() const {
        Held h;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(raster_cache::folder(), ec)) {
            ++h.entries;
            h.bytes += fs::file_size(e.path());
        }
        return h;
    }
};

// An entry is its pixels and a header of a few dozen bytes.
constexpr std::uintmax_t kHeaderRoom = 64;

TEST(MemoryBoundRaster, ASpriteFarLargerThanTheScreenIsRasterisedAtTheBoundAndKeptOnce) {
    ZoomRig rig;
    rig.square({0, 0, 0});
    // 192 / (2 × 0.1) = 960 pixels a unit: the square is drawn 960 pixels a side, five screens
    // high, and its white middle fills the screen's centre.
    rig.camera->orthographicSize = 0.1f;
    auto canvas = makeOffscreenCanvas(kWidth, kHeight);
    EXPECT_EQ(rig.draw(*canvas), 1);
    Color centre = canvas->readPixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.g, 0.95f) << "the picture is stretched over the screen, not cut";
    Color edge = canvas->readPixel(0, 0);
    EXPECT_GT(edge.r, 0.95f);
    EXPECT_LT(edge.g, 0.05f);

    ZoomRig::Held first = rig.held();
    ASSERT_EQ(first.entries, 1u);
    EXPECT_LE(first.bytes, std::uintmax_t(kLimit) * kLimit * 4 + kHeaderRoom);
    EXPECT_GT(first.bytes, std::uintmax_t(kLimit - 1) * (kLimit - 1) * 4)
        << "the bound is reached, the picture not made smaller than it";

    // Zoomed in further (the smallest size a camera takes), and drawn at a changing size: the
    // bounded picture is the same one, read back, not another entry.
    for (float size : {0.05f, 0.01f, 0.011f}) {
        SCOPED_TRACE(size);
        rig.camera->orthographicSize = size;
        EXPECT_EQ(rig.drawFresh(), 0);
        EXPECT_EQ(rig.held().entries, 1u);
    }
}

// Only what reaches the screen is rasterised; a sprite just overlapping an edge, or turned so
// that only a corner reaches in, still is, and shows.
TEST(MemoryBoundRaster, OnlySpritesThatReachTheScreenAreRasterised) {
    struct Case {
        const char* name;
        Vec3 at;
        float rotation;
        bool shows;
        int probeX, probeY;  // a screen pixel it covers when it shows
    } cases[] = {
        {"at the centre", {0, 0, 0}, 0, true, kWidth / 2, kHeight / 2},
        {"far off to the right", {40, 0, 0}, 0, false, 0, 0},
        {"far below", {0, -300, 0}, 0, false, 0, 0},
        {"its left edge just inside the right one",
         {0.76f, 0, 0},
         0,
         true,
         kWidth - 1,
         kHeight / 2},
        // The screen's top edge is 0.5 units above its centre. Unturned, a square centred 1.1
        // above stays above it; turned 45 degrees its lowest corner reaches 1.1 - 0.71 = 0.39.
        {"a turned corner reaching down", {0, 1.1f, 0}, 45, true, kWidth / 2, kHeight - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomRig one;
        one.camera->orthographicSize = 0.5f;  // 192 pixels a unit: the screen is 0.56 x 1 units
        one.square(c.at, c.rotation);
        auto canvas = makeOffscreenCanvas(kWidth, kHeight);
        EXPECT_EQ(one.draw(*canvas), c.shows ? 1 : 0);
        EXPECT_EQ(one.held().entries, c.shows ? 1u : 0u);
        if (c.shows) {
            EXPECT_GT(canvas->readPixel(c.probeX, c.probeY).r, 0.95f);
        }
    }
}

// Drawn past the bound, only the part of the picture that reaches the screen is copied: it must
// land where the whole picture would, mirrored and turned alike.
TEST(MemoryBoundRaster, TheShownPartOfAHugeSpriteLandsWhereTheWholeWould) {
    struct Case {
        const char* name;
        bool flipX;
        float rotation;
        bool whiteAt[4];  // the screen's top-left, top-right, bottom-left, bottom-right corners
    } cases[] = {
        {"as drawn", false, 0, {true, false, false, false}},
        {"mirrored", true, 0, {false, true, false, false}},
        {"turned a quarter", false, 90, {false, false, true, false}},
        {"turned a little", false, 10, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomRig rig;
        // Its top-left quarter white: the camera, zoomed to 9600 pixels a unit, looks at the
        // middle, where the four quarters meet.
        rig.stage.writeFile(
            "resources/Test/quarters.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" )"
            R"(viewBox="0 0 100 100"><rect width="100" height="100" )"
            R"(fill="#ff0000"/><rect width="50" height="50" fill="#ffffff"/></svg>)");
        rig.camera->orthographicSize = 0.01f;
        auto& r = rig.square({0, 0, 0}, c.rotation);
        r.sprite = resources::loadSprite("Test/quarters");
        r.flipX = c.flipX;
        auto canvas = makeOffscreenCanvas(kWidth, kHeight);
        rig.draw(*canvas);
        const int at[4][2] = {{2, kHeight - 3}, {kWidth - 3, kHeight - 3}, {2, 2}, {kWidth - 3, 2}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            Color p = canvas->readPixel(at[i][0], at[i][1]);
            EXPECT_GT(p.r, 0.95f);
            if (c.whiteAt[i]) {
                EXPECT_GT(p.g, 0.95f);
            } else {
                EXPECT_LT(p.g, 0.05f);
            }
        }
    }
}

}  // namespace
}  // namespace memory_bound_raster_test
}  // namespace engine::testing

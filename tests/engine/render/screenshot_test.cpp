// Drawing a small scene offscreen: sprites land where the camera says, turned and scaled, over
// the camera's background; trails and lines draw too.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace screenshot_test {
namespace {

// Draws small scenes onto a 108 × 192 canvas and checks single pixels looked up by world position.
// A test places sprites or a line through the shared scene, draws, and asks for the colour at
// points just inside and just outside each expected edge. The blue background is a colour none of
// the shapes uses, so a match with it means nothing was drawn there. Some tests change the scene
// and draw again on the same canvas, which works because the background covers the previous
// picture.
constexpr Color kSky{0, 0, 1, 1};

// Allows up to 12 of 255 steps per channel (0.05 × 255 = 12.75) for rounding and leaves alpha out.
bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f &&
           std::abs(a.b - b.b) < 0.05f;
}

struct Picture {
    Stage stage;
    std::unique_ptr<Canvas> canvas;
    Camera* camera = nullptr;

    Picture() {
        // 108 × 192 pixels, 10 units high: 19.2 pixels per unit.
        stage.setScreenSize(108, 192);
        canvas = makeOffscreenCanvas(108, 192);
        auto folder = stage.tempFolder() / "resources";
        stage.writeFile(
            "resources/Test/square.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" )"
            R"(viewBox="0 0 100 100"><rect width="100" height="100" fill="#ff0000"/></svg>)");
        stage.writeFile(
            "resources/Test/white.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" )"
            R"(viewBox="0 0 100 100"><rect width="100" height="100" fill="#ffffff"/></svg>)");
        // The folders are global and are cleared again in the destructor, while the stage's
        // temporary folder still exists.
        resources::setFolders({folder});
        camera = &stage.createWith<Camera>("Main Camera");
        camera->object().setTag("MainCamera");
        camera->backgroundColor = kSky;
        camera->placement().setPosition({0, 0, -10});
    }
    ~Picture() { resources::setFolders({}); }

    // The rotation is in degrees. The returned component stays the stage's, so tests may change it
    // between draws.
    SpriteRenderer& square(Vec3 at, float rotation, Vec3 scale,
                           std::string_view sprite = "Test/square") {
        auto& r = stage.createWith<SpriteRenderer>("Square");
        r.sprite = resources::loadSprite(sprite);
        r.placement().setPosition(at);
        r.placement().setRotation(rotation);
        r.placement().setLocalScale(scale);
        return r;
    }
    void draw() { stage.engine().system<Renderer>().drawTo(*canvas); }
    // The colour at a world point.
    Color at(Vec2 world) {
        // Goes through the camera's own conversion, then cuts the fraction off to get the pixel
        // that holds the point.
        Vec2 px = camera->worldToScreenPoint(world);
        return canvas->readPixel(int(px.x), int(px.y));
    }
};

TEST(Screenshot, ASpriteIsDrawnWhereTheCameraPutsItTurnedAndScaled) {
    Picture p;
    ASSERT_TRUE(p.canvas);
    p.square({0, 0, 0}, 45, {2, 2, 1});  // a diamond reaching 1.41 units from its centre
    p.square({0, 3.5f, 0}, 0, {1, 0.5f, 1});
    p.draw();

    EXPECT_TRUE(near(p.at({0, 0}), {1, 0, 0, 1}));
    EXPECT_TRUE(near(p.at({1.25f, 0}), {1, 0, 0, 1}));  // beyond the unturned square's edge
    // The diamond's edge runs where |x| + |y| = 1.41, and 0.9 + 0.9 = 1.8 lies outside it.
    EXPECT_TRUE(near(p.at({0.9f, 0.9f}), kSky));        // inside the unturned square's corner
    EXPECT_TRUE(near(p.at({0.4f, 3.5f}), {1, 0, 0, 1}));
    // Scaled to half height the sprite covers y from 3.25 to 3.75; unscaled it would reach 4 and
    // cover this point.
    EXPECT_TRUE(near(p.at({0, 3.85f}), kSky));  // half as high as it is wide
    EXPECT_TRUE(near(p.at({-2.5f, -4.5f}), kSky));

    auto file = p.stage.tempFolder() / "screenshot_test.png";
    EXPECT_TRUE(savePng(*p.canvas, file.string()));
    EXPECT_GT(std::filesystem::file_size(file), 100u);
}

TEST(Screenshot, LayersAndOrderDecideWhatIsOnTop) {
    Picture p;
    // White sprites, so the tint set below shows unchanged.
    auto& back = p.square({0, 0, 0}, 0, {2, 2, 1}, "Test/white");
    auto& front = p.square({0, 0, 0}, 0, {2, 2, 1}, "Test/white");
    back.color = {0, 1, 0, 1};
    front.color = {1, 1, 0, 1};
    p.draw();
    EXPECT_TRUE(near(p.at({0, 0}), {1, 1, 0, 1}));  // same layer and order: created later on top
    back.sortingOrder = 1;
    p.draw();
    EXPECT_TRUE(near(p.at({0, 0}), {0, 1, 0, 1}));
    // The layer outranks the order: `back` still has the higher order, 1 against 0.
    front.sortingLayer = SortingLayer::Game;
    p.draw();
    EXPECT_TRUE(near(p.at({0, 0}), {1, 1, 0, 1}));
    // Two ways of hiding, through the object and through the component, and both must leave only
    // the background.
    front.object().setActive(false);
    back.setEnabled(false);
    p.draw();
    EXPECT_TRUE(near(p.at({0, 0}), kSky));
}

TEST(Screenshot, ALineIsAStripOfItsWidth) {
    Picture p;
    auto& line = p.stage.createWith<LineRenderer>("Line");
    line.positions = {{-2, -1, 0}, {2, -1, 0}};
    line.startWidth = line.endWidth = 0.5f;
    line.startColor = line.endColor = {1, 1, 1, 1};
    p.draw();
    EXPECT_TRUE(near(p.at({0, -1}), {1, 1, 1, 1}));
    // A width of 0.5 around y = -1 covers -1.25 to -0.75, so -0.85 is inside and -0.6 outside.
    EXPECT_TRUE(near(p.at({0, -0.85f}), {1, 1, 1, 1}));
    EXPECT_TRUE(near(p.at({0, -0.6f}), kSky));
    // Past the end at x = 2 but still on the canvas, which reaches about 2.8: the strip ends at
    // its last point.
    EXPECT_TRUE(near(p.at({2.4f, -1}), kSky));
}

}  // namespace
}  // namespace screenshot_test
}  // namespace engine::testing

// The scene's drawing resolution follows the frames the device keeps up with, between a
// ceiling that bounds its pictures and a floor; the interface is always drawn at the canvas's
// own resolution. Frame lengths are fed, never timed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/drawing_resolution.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace drawing_resolution_test {
namespace {

constexpr double kFast = 1.0 / 60.0;
constexpr double kSlow = 0.030;

void feed(DrawingResolution& r, int frames, double seconds) {
    for (int i = 0; i < frames; ++i) r.frame(seconds);
}

// A phone of 2400 pixels high, as the page draws it.
DrawingResolution phone() {
    DrawingResolution r;
    r.setMostScenePixels(DrawingResolution::kPhoneScenePixels);
    r.setScreenHeight(2400);
    r.enable(true);
    return r;
}

TEST(DrawingResolution, StepsDownWhileFramesRunLateAndBackAfterAQuietStretch) {
    DrawingResolution r = phone();
    const float ceiling = 1600.0f / 2400.0f;
    EXPECT_FLOAT_EQ(r.rasterScale(), ceiling);
    EXPECT_FLOAT_EQ(r.scale(), ceiling);

    // Isolated late frames (a load, a rasterised picture) are not the drawing.
    for (int i = 0; i < 10; ++i) {
        feed(r, 29, kFast);
        r.frame(kSlow);
    }
    r.frame(1.0);  // a hidden page
    EXPECT_EQ(r.level(), 0);

    // Each slow stretch takes one step while the coarser scene helps (the window after the
    // step keeps up), down to the floor and no further.
    feed(r, 4, kSlow);
    EXPECT_EQ(r.level(), 1);
    for (int i = 0; i < 10; ++i) {
        feed(r, DrawingResolution::kWindowFrames, kFast);
        feed(r, 4, kSlow);
    }
    EXPECT_EQ(r.level(), r.lowestLevel());
    EXPECT_GE(r.scale() * 2400.0f, float(DrawingResolution::kLeastScenePixels));
    EXPECT_LT(r.scale() * 2400.0f * DrawingResolution::kStep,
              float(DrawingResolution::kLeastScenePixels));
    // The pictures stay those of the ceiling: a step rasterises nothing.
    EXPECT_FLOAT_EQ(r.rasterScale(), ceiling);

    // Quiet frames bring it back a level at a time.
    feed(r, DrawingResolution::kQuietFrames - DrawingResolution::kWindowFrames, kFast);
    EXPECT_EQ(r.level(), r.lowestLevel());
    feed(r, 2 * DrawingResolution::kWindowFrames, kFast);
    EXPECT_EQ(r.level(), r.lowestLevel() - 1);
    feed(r, DrawingResolution::kQuietFrames * r.lowestLevel(), kFast);
    EXPECT_EQ(r.level(), 0);
    EXPECT_FLOAT_EQ(r.scale(), ceiling);
}

TEST(DrawingResolution, ALevelThatProvesTooSlowAgainIsTriedLater) {
    DrawingResolution r = phone();
    feed(r, 4, kSlow);
    ASSERT_EQ(r.level(), 1);
    // Tried again after the quiet stretch, and too slow at once: back down, and the next try
    // waits twice as long.
    feed(r, DrawingResolution::kQuietFrames, kFast);
    ASSERT_EQ(r.level(), 0);
    feed(r, 4, kSlow);
    ASSERT_EQ(r.level(), 1);
    feed(r, DrawingResolution::kQuietFrames, kFast);
    EXPECT_EQ(r.level(), 1);
    feed(r, DrawingResolution::kQuietFrames, kFast);
    EXPECT_EQ(r.level(), 0);
    // A try that holds a whole window is kept, and the wait stays as it was.
    feed(r, DrawingResolution::kWindowFrames, kFast);
    feed(r, 4, kSlow);
    EXPECT_EQ(r.level(), 1);
    feed(r, 2 * DrawingResolution::kQuietFrames, kFast);
    EXPECT_EQ(r.level(), 0);
}

// The deepest level reached over `frames` frames of `seconds`.
int deepest(DrawingResolution& r, int frames, double seconds) {
    int level = r.level();
    for (int i = 0; i < frames; ++i) {
        r.frame(seconds);
        level = std::max(level, r.level());
    }
    return level;
}

TEST(DrawingResolution, AStepDownThatDoesNotHelpIsTakenBackForALongWhile) {
    DrawingResolution r = phone();
    feed(r, 4, kSlow);
    ASSERT_EQ(r.level(), 1);
    // As late with the coarser scene: the drawing was not what kept the frames late.
    feed(r, DrawingResolution::kWindowFrames, kSlow);
    EXPECT_EQ(r.level(), 0);
    EXPECT_EQ(deepest(r, DrawingResolution::kMostQuietFrames - 1, kSlow), 0);
    // Late in far fewer frames: that helped, and is kept.
    EXPECT_EQ(deepest(r, 1, kSlow), 1);
    for (int i = 0; i < DrawingResolution::kWindowFrames; ++i) r.frame(i % 10 ? kFast : kSlow);
    EXPECT_EQ(r.level(), 1);
}

TEST(DrawingResolution, TheBudgetAndTheBoundsFollowTheScreen) {
    struct Case {
        const char* what;
        int most, height;
        double hz, frame;
        float rasterScale;
        bool steps;
    };
    const Case cases[] = {
        {"a 120 Hz display: 12 ms is late", 0, 1920, 120, 0.012, 1.0f, true},
        {"at 60 Hz, 12 ms is on time", 0, 1920, 60, 0.012, 1.0f, false},
        {"no ceiling on the desktop", 0, 2400, 60, kSlow, 1.0f, true},
        {"a screen at the floor already never steps", 1600, 960, 60, kSlow, 1.0f, false},
        {"a small screen under the ceiling", 1600, 1200, 60, kSlow, 1.0f, true},
        {"a ratio-2.6 phone of 915 points", 1600, 2379, 60, kSlow, 1600.0f / 2379.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingResolution r;
        r.setMostScenePixels(c.most);
        r.setScreenHeight(c.height);
        r.setRefreshHz(c.hz);
        r.enable(true);
        EXPECT_FLOAT_EQ(r.rasterScale(), c.rasterScale);
        feed(r, 4, c.frame);
        EXPECT_EQ(r.level() > 0, c.steps);
        EXPECT_GE(r.scale() * float(c.height), float(std::min(c.height, 960)) - 0.5f);
        // A new screen size starts again from the ceiling.
        r.setScreenHeight(c.height + 1);
        EXPECT_EQ(r.level(), 0);
    }
    DrawingResolution off;
    off.setMostScenePixels(1600);
    off.setScreenHeight(2400);
    feed(off, 60, kSlow);
    EXPECT_FLOAT_EQ(off.scale(), 1.0f);
    EXPECT_FLOAT_EQ(off.rasterScale(), 1.0f);
}

// One-pixel stripes of black and white: the interface's over the upper half of the screen as
// rectangles, the scene's over the lower half as a sprite. Drawn at half the resolution the
// stripes blur to grey; at the canvas's own they stay as they are.
class HudStripes : public Drawable {
public:
    void draw(DrawContext& context) override {
        const float w = float(context.canvas.width()), h = float(context.canvas.height());
        context.canvas.fillRect({0, h / 2}, {w, h}, {0, 0, 0, 1});
        for (int x = 0; x < int(w); x += 2)
            context.canvas.fillRect({float(x), h / 2}, {float(x + 1), h}, {1, 1, 1, 1});
    }
};

std::string stripesSvg() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="1200">)"
                      R"(<rect width="100" height="1200" fill="#000000"/>)";
    for (int x = 0; x < 100; x += 2)
        svg +=
            "<rect x=\"" + std::to_string(x) + "\" width=\"1\" height=\"1200\" fill=\"#ffffff\"/>";
    return svg + "</svg>";
}

struct Rig {
    Stage stage;
    // A phone's height, so that the floor leaves the scene a level to step down to.
    std::unique_ptr<Canvas> canvas = makeOffscreenCanvas(100, 2400);
    Renderer& renderer = stage.engine().system<Renderer>();

    Rig() {
        stage.engine().service<Screen>().setSize(100, 2400);
        auto& camera = stage.createWith<Camera>("Camera");
        camera.orthographicSize = 120;  // 10 px a unit
        stage.writeFile("resources/Test/stripes.svg", stripesSvg());
        resources::setFolders({stage.tempFolder() / "resources"});
        auto& scene = stage.createWith<SpriteRenderer>("scene");
        scene.sprite = resources::loadSprite("Test/stripes");  // 1 x 12 units, shown 10 times
        scene.placement().setLocalScale({10, 10, 1});
        scene.placement().setPosition({0, -60, 0});
        scene.sortingLayer = SortingLayer::Background;
        stage.createWith<HudStripes>("hud").sortingLayer = SortingLayer::UI;
        renderer.attach(canvas.get());
        renderer.resolution().setMostScenePixels(1200);  // half the canvas
        renderer.resolution().enable(true);
    }
    ~Rig() {
        renderer.attach(nullptr);
        resources::setFolders({});
    }
    void frames(int n, double seconds) {
        for (int i = 0; i < n; ++i) {
            renderer.resolution().frame(seconds);
            stage.frame();
        }
    }
    // How many of a row's 100 pixels are the stripes' own black or white.
    int striped(int y) const {
        int count = 0;
        for (int x = 0; x < 100; ++x) {
            const float want = x % 2 == 0 ? 1.0f : 0.0f;
            count += std::abs(canvas->readPixel(x, y).r - want) < 0.02f ? 1 : 0;
        }
        return count;
    }
};

TEST(DrawingResolution, TheSceneIsDrawnCoarserAndTheInterfaceStaysSharp) {
    Rig rig;
    rig.frames(1, kFast);
    EXPECT_FLOAT_EQ(rig.renderer.resolution().scale(), 0.5f);
    EXPECT_EQ(rig.striped(1800), 100) << "the interface at the canvas's resolution";
    EXPECT_LT(rig.striped(600), 10) << "the scene at half of it, stretched";
    EXPECT_NEAR(rig.canvas->readPixel(40, 600).r, 0.5f, 0.15f);

    // Slow frames draw it coarser still, and anew although nothing in it moved.
    const auto drawn = rig.renderer.framesDrawn();
    rig.frames(4, kSlow);
    EXPECT_LT(rig.renderer.resolution().scale(), 0.5f);
    EXPECT_GT(rig.renderer.framesDrawn(), drawn);
    EXPECT_EQ(rig.striped(1800), 100);
    EXPECT_LT(rig.striped(600), 10);

    // Quiet again, it comes back to its ceiling.
    rig.frames(DrawingResolution::kQuietFrames + DrawingResolution::kWindowFrames, kFast);
    EXPECT_FLOAT_EQ(rig.renderer.resolution().scale(), 0.5f);

    // Without a ceiling and keeping up, the scene is the canvas's own again.
    rig.renderer.resolution().setMostScenePixels(0);
    rig.frames(1, kFast);
    // The first frame at a new size draws from a rounded-up picture, the next (the same
    // calls, so drawn only when asked) from one of its exact size.
    rig.renderer.redrawNext();
    rig.frames(1, kFast);
    EXPECT_EQ(rig.striped(600), 100);
    EXPECT_EQ(rig.striped(1800), 100);
}

}  // namespace
}  // namespace drawing_resolution_test
}  // namespace engine::testing

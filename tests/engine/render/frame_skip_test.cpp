// A frame that would draw what the window already shows is not drawn again; anything that
// changes the picture, or the window losing it, draws the next one.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/redraw_watch.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace frame_skip_test {
namespace {

// A square of `color` at its object's place, 2 world units wide.
class Square : public Drawable {
public:
    Color color{1, 0, 0, 1};
    void draw(DrawContext& context) override {
        Vec2 at = context.toPixels(placement().position());
        float half = context.pixelsPerUnit;
        context.canvas.fillRect(at - Vec2{half, half}, at + Vec2{half, half}, color);
    }
};

struct Rig {
    Stage stage;
    std::unique_ptr<Canvas> canvas = makeOffscreenCanvas(100, 100);
    Renderer& renderer = stage.engine().system<Renderer>();
    Square* square = nullptr;

    Rig() {
        stage.engine().service<Screen>().setSize(100, 100);
        auto& camera = stage.createWith<Camera>("Camera");
        camera.orthographicSize = 5;  // 10 px a unit
        camera.backgroundColor = {0, 0, 0, 1};
        square = &stage.createWith<Square>("square");
        renderer.attach(canvas.get());
    }
    ~Rig() { renderer.attach(nullptr); }
    // Frames drawn over `frames` frames.
    std::uint64_t drawnOver(int frames) {
        std::uint64_t before = renderer.framesDrawn();
        for (int i = 0; i < frames; ++i) stage.frame();
        return renderer.framesDrawn() - before;
    }
};

TEST(FrameSkip, AStillSceneIsDrawnOnceAndEveryChangeDrawsAgain) {
    Rig rig;
    EXPECT_EQ(rig.drawnOver(5), 1u);
    EXPECT_FALSE(rig.renderer.drewLastFrame());
    EXPECT_EQ(rig.canvas->readPixel(50, 50), (Color{1, 0, 0, 1}));

    rig.square->object().placement().setPosition({3, 0, 0});
    EXPECT_EQ(rig.drawnOver(3), 1u);
    // Really drawn: the square left the centre for its new place.
    EXPECT_EQ(rig.canvas->readPixel(50, 50), (Color{0, 0, 0, 1}));
    EXPECT_EQ(rig.canvas->readPixel(80, 50), (Color{1, 0, 0, 1}));

    rig.square->color = {0, 0, 1, 1};
    EXPECT_EQ(rig.drawnOver(3), 1u);
    EXPECT_EQ(rig.canvas->readPixel(80, 50), (Color{0, 0, 1, 1}));

    rig.square->sortingOrder = 2;  // order alone: the same picture with one drawable
    EXPECT_EQ(rig.drawnOver(3), 0u);

    rig.square->setEnabled(false);
    EXPECT_EQ(rig.drawnOver(3), 1u);
    EXPECT_EQ(rig.canvas->readPixel(80, 50), (Color{0, 0, 0, 1}));
}

TEST(FrameSkip, ASpriteMovingOutOfSightKeepsNoFramesComing) {
    Rig rig;
    rig.stage.writeFile("resources/Test/dot.svg",
                        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                        R"(<rect width="100" height="100" fill="#00ff00"/></svg>)");
    resources::setFolders({rig.stage.tempFolder() / "resources"});
    auto& dot = rig.stage.createWith<SpriteRenderer>("dot");
    dot.sprite = resources::loadSprite("Test/dot");  // 1 unit: 10 px
    EXPECT_EQ(rig.drawnOver(2), 1u);
    EXPECT_EQ(rig.canvas->readPixel(50, 50), (Color{0, 1, 0, 1}));
    struct Case {
        float x;
        std::uint64_t drawn;
    } cases[] = {
        {-5.3f, 1},   // two columns of it still show
        {-6.0f, 1},   // gone: the picture changed
        {-9.0f, 0},   // out of sight, the picture stays the same
        {-30.0f, 0},  //
        {-5.3f, 1},   // back in sight
        {0.0f, 1},    //
    };
    for (const Case& c : cases) {
        dot.placement().setPosition({c.x, 0, 0});
        EXPECT_EQ(rig.drawnOver(2), c.drawn) << c.x;
    }
    EXPECT_EQ(rig.canvas->readPixel(50, 50), (Color{0, 1, 0, 1}));
    resources::setFolders({});
}

TEST(FrameSkip, LosingThePictureDrawsTheNextFrame) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        Rig rig;
        RedrawWatch watch(rig.renderer);
        EXPECT_EQ(rig.drawnOver(2), 1u);
        struct Case {
            Uint8 windowEvent;
            std::uint64_t drawn;
        } cases[] = {
            {SDL_WINDOWEVENT_EXPOSED, 1},      {SDL_WINDOWEVENT_SIZE_CHANGED, 1},
            {SDL_WINDOWEVENT_RESTORED, 1},     {SDL_WINDOWEVENT_MOVED, 0},
            {SDL_WINDOWEVENT_FOCUS_GAINED, 0},
        };
        for (const Case& c : cases) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = c.windowEvent;
            SDL_PushEvent(&e);
            EXPECT_EQ(rig.drawnOver(3), c.drawn) << int(c.windowEvent);
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // A screenshot drawn onto the window's canvas leaves it showing something else.
        rig.renderer.drawTo(*rig.canvas);
        EXPECT_EQ(rig.drawnOver(2), 1u);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace frame_skip_test
}  // namespace engine::testing

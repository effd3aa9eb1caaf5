// The drag hint: over the first run ever until the first drag, and never again.
#include <gtest/gtest.h>

#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_text.h"
#include "game/core/object_pool.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace first_run_hint_test {
namespace {

engine::SceneObject* hint(engine::testing::Stage& stage) {
    for (auto& c : stage.engine().findAll<engine::UIText>())
        if (c->object().name() == "DragHint") return &c->object();
    return nullptr;
}

TEST(FirstRunHint, ShowsUntilTheFirstDragOfTheFirstRunOnly) {
    engine::testing::Stage keeper;  // owns the data folder both runs share
    engine::testing::Stage::Options options;
    options.dataFolder = keeper.tempFolder() / "progress";
    {
        engine::testing::Stage stage(options);
        testing::startQuietGameIn(stage, 2);
        stage.frames(30);
        engine::SceneObject* shown = hint(stage);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->findComponent<engine::UIText>()->text, "Drag anywhere to move");
        engine::TouchScript press;
        press.press(0, {500, 900});
        stage.play(press);
        stage.frames(10);  // a finger put down and held still is no drag
        EXPECT_TRUE(hint(stage));
        engine::TouchScript drag;
        drag.move(0, {560, 900});
        stage.play(drag);
        stage.frames(3);
        EXPECT_FALSE(hint(stage));
    }
    engine::testing::Stage again(options);
    testing::startQuietGameIn(again, 2);
    again.frames(30);
    EXPECT_FALSE(hint(again));
}

// On every phone from the narrowest, on a tablet and turned on its side, in either language,
// the hint's text is laid out inside the screen with room to spare, and drawn over the walls
// sweeping through.
TEST(FirstRunHint, FitsEveryScreenAndDrawsOverTheWalls) {
    struct Size {
        int width, height;
    };
    for (const char* language : {"en", "ru"})
        for (Size size : {Size{320, 568}, Size{390, 844}, Size{1080, 1920}, Size{1080, 2520},
                          Size{768, 1024}, Size{1920, 1080}}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            engine::testing::Stage::Options options;
            options.language = language;
            engine::testing::Stage stage(options);
            stage.engine().service<engine::Screen>().setSize(size.width, size.height);
            testing::startQuietGameIn(stage, 2);
            stage.frames(2);
            engine::SceneObject* shown = hint(stage);
            ASSERT_TRUE(shown);
            auto text = shown->findComponent<engine::UIText>();
            auto camera = engine::Camera::main();
            ASSERT_TRUE(camera);

            // The text as laid out, in screen pixels about the widget's centre.
            const engine::TextLayout& layout = text->layout();
            ASSERT_FALSE(layout.lines.empty());
            engine::ScreenRect rect = text->rectPixels(*camera);
            float k = float(size.height) / engine::kCanvasHeight;  // screen pixels per canvas pixel
            float halfWidth = layout.width() * k * 0.5f, halfHeight = layout.height() * k * 0.5f;
            float margin = float(size.width) * 0.02f;
            EXPECT_GE(rect.centre().x - halfWidth, margin);
            EXPECT_LE(rect.centre().x + halfWidth, float(size.width) - margin);
            EXPECT_GE(rect.centre().y - halfHeight, 0.0f);
            EXPECT_LE(rect.centre().y + halfHeight, float(size.height));
            // Best fit kept it whole: no line is wider than its box.
            EXPECT_TRUE(layout.fits(rect.size().x / k + 0.5f, rect.size().y / k + 0.5f));

            engine::Ref<engine::SceneObject> wall =
                ObjectPool::instance()->GetObjectForType("Obstacle", false);
            ASSERT_TRUE(wall);
            for (const char* name : {"First", "Second"}) {
                auto piece = wall->findChild(name)->findComponent<engine::SpriteRenderer>();
                ASSERT_TRUE(piece);
                EXPECT_GT(engine::drawOrderKey(*text), engine::drawOrderKey(*piece)) << name;
            }
        }
}

}  // namespace
}  // namespace first_run_hint_test
}  // namespace game

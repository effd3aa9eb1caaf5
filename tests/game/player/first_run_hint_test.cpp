// The drag hint: over the first run ever until the first drag, and never again.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "engine/ui/ui_text.h"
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

}  // namespace
}  // namespace first_run_hint_test
}  // namespace game

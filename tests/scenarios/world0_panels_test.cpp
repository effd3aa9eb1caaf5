// World 0's panels come from shared templates whose buttons the scene binds to its own
// controller: a binding left out would be a button that does nothing.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "game/run/game_state_controller.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace world0_panels_test {
namespace {

// A button is known by its parent's name plus its own, since RestartButton and MenuButton each
// stand under both PausePanel and GameOverPanel.
struct Binding {
    const char* panel;
    const char* button;
    const char* method;
};

TEST(World0Panels, EveryButtonCallsTheRunsController) {
    engine::testing::Stage stage;
    testing::startGameIn(stage, 2);
    stage.frame();
    GameStateController& controller = *GameStateController::instance();

    // Matches the direct parent only and does not ask whether the object is active, so a button on
    // a panel not showing still counts; null when nothing matches.
    auto button = [&](const Binding& b) -> engine::UIButton* {
        for (auto& o : stage.engine().allObjects())
            if (o->name() == b.button && o->parent() && o->parent()->name() == b.panel)
                return o->findComponent<engine::UIButton>().get();
        return nullptr;
    };
    // Counted over the whole scene, so a button added there without a row in the table below fails
    // the test too.
    std::size_t buttons = 0;
    for (auto& o : stage.engine().allObjects())
        buttons += o->findComponents<engine::UIButton>().size();
    const Binding bindings[] = {{"InGameUI", "PauseButton", "OnPause"},
                                {"PausePanel", "ResumeButton", "OnResume"},
                                {"PausePanel", "RestartButton", "OnRestart"},
                                {"PausePanel", "MenuButton", "OnGoBackMenu"},
                                {"GameOverPanel", "RestartButton", "OnRestart"},
                                {"GameOverPanel", "MenuButton", "OnGoBackMenu"},
                                {"GameOverPanel", "WatchBestButton", "WatchBest"}};
    EXPECT_EQ(buttons, std::size(bindings));
    for (const Binding& b : bindings) {
        engine::UIButton* found = button(b);
        ASSERT_TRUE(found) << b.panel << "/" << b.button;
        // Exactly one binding: with none, reading onClick[0] below would be out of range, and a
        // second would go unchecked.
        ASSERT_EQ(found->onClick.size(), 1u) << b.panel << "/" << b.button;
        EXPECT_EQ(found->onClick[0].method, b.method) << b.panel << "/" << b.button;
        // Compared by address, as the right method name bound to another object would pass the
        // check above.
        EXPECT_EQ(found->onClick[0].target.get(), &controller) << b.panel << "/" << b.button;
    }

    // Rows 0 and 1 must stay PauseButton and ResumeButton; the loop has already asserted that both
    // exist.
    button(bindings[0])->click();
    EXPECT_TRUE(controller.isPaused());
    button(bindings[1])->click();
    EXPECT_FALSE(controller.isPaused());
}

}  // namespace
}  // namespace world0_panels_test
}  // namespace game

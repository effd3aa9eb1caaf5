// The removal notice the spawners chain on: told while the run goes on, silent after it.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/game.h"
#include "game/player/action_on_disabled.h"
#include "game/run/game_state_controller.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace action_on_disabled_test {
namespace {

struct Listener : engine::Component {
    int told = 0;
    void Removed() { ++told; }
};

TEST(ActionOnDisabled, TellsItsListenersUntilTheRunIsOver) {
    engine::testing::Stage stage;
    testing::startQuietGameIn(stage, 2);
    stage.frame();
    auto& notice = stage.createWith<ActionOnDisabled>("Piece");
    auto& listener = stage.createWith<Listener>("Spawner");
    notice.onDisabled.add(&listener, &Listener::Removed);

    notice.object().setActive(false);
    EXPECT_EQ(listener.told, 1);
    notice.object().setActive(true);

    GameStateController::instance()->OnGameOver();
    notice.object().setActive(false);  // as the pool does with a piece after the end
    EXPECT_EQ(listener.told, 1);
}

TEST(ActionOnDisabled, WithoutARunControllerTellsNoOneAndMakesNone) {
    // The start-up scene before its first frame, when it moves on to the menu: no run
    // controller in play.
    engine::testing::Stage stage;
    configure(stage.engine());
    ASSERT_TRUE(stage.engine().scenes().loadNow(0));
    ASSERT_FALSE(stage.engine().findFirst<GameStateController>());
    auto& notice = stage.createWith<ActionOnDisabled>("Piece");
    auto& listener = stage.createWith<Listener>("Spawner");
    notice.onDisabled.add(&listener, &Listener::Removed);

    EXPECT_TRUE(ActionOnDisabled::IsGameOver());
    notice.object().setActive(false);
    EXPECT_EQ(listener.told, 0);
    EXPECT_FALSE(stage.engine().findFirst<GameStateController>());
}

}  // namespace
}  // namespace action_on_disabled_test
}  // namespace game

// The main menu's intro on the real menu scene: a first visit plays it through, a returning
// player goes straight to the chase.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_image.h"
#include "game/menu/move_player.h"
#include "game/run/all_game_controller.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace move_player_test {
namespace {

using engine::testing::Stage;

float y(const engine::Ref<engine::SceneObject>& object) {
    return object->placement().position().y;
}

TEST(MovePlayer, AFirstVisitStepsForwardIsCaughtThenFleesWhileTheMenuSlidesIn) {
    Stage stage;
    testing::startGameIn(stage, AllGameController::kMenuScene);
    MovePlayer& intro = *engine::findFirst<MovePlayer>();
    EXPECT_FALSE(intro.isBack());
    EXPECT_EQ(intro.stage(), 0);
    EXPECT_FLOAT_EQ(y(intro.UI), -45);  // 40 + the half-height below the centre
    const engine::Vec3 start = intro.player->placement().position();
    stage.frame();
    EXPECT_EQ(intro.stage(), 1);
    while (intro.stage() == 1 && stage.clock().time() < 5) stage.frame();
    ASSERT_EQ(intro.stage(), 2);
    const double caught = stage.clock().time();
    EXPECT_NEAR(caught, 3.1 / 2.5, 0.1);
    EXPECT_FLOAT_EQ(intro.player->placement().position().x, start.x + 3.1f);
    EXPECT_EQ(intro.player->findComponent<engine::UIImage>()->sprite.path(),
              "Backgrounds/BGmainplayerSd");
    EXPECT_FLOAT_EQ(y(intro.UI), -45);  // the controls wait for the chase
    while (intro.stage() == 2 && stage.clock().time() < 5) stage.frame();
    ASSERT_EQ(intro.stage(), 3);
    EXPECT_NEAR(stage.clock().time() - caught, MovePlayer::kCaughtSeconds, 0.05);
    EXPECT_FLOAT_EQ(intro.speed, 2.5f);  // the scene's speed until the chase's first frame
    stage.frame();
    EXPECT_FLOAT_EQ(intro.speed, MovePlayer::kChaseSpeed);
    stage.runFor(4);
    EXPECT_NEAR(y(intro.UI), -0.9, 1e-4);  // at rest, where the scene put it
    EXPECT_LT(intro.player->placement().position().x, start.x);
}

TEST(MovePlayer, AReturningPlayerStartsAtTheChase) {
    Stage stage;
    testing::startGameIn(stage, AllGameController::kMenuScene);
    AllGameController::instance()->isFromGame = true;
    ASSERT_TRUE(stage.engine().scenes().loadNow(AllGameController::kMenuScene));
    MovePlayer& intro = *engine::findFirst<MovePlayer>();
    EXPECT_TRUE(intro.isBack());
    EXPECT_FLOAT_EQ(y(intro.UI), -18);  // 13 + the half-height
    stage.frame();
    EXPECT_EQ(intro.stage(), 3);
    EXPECT_GT(y(intro.UI), -18);
}

}  // namespace
}  // namespace move_player_test
}  // namespace game

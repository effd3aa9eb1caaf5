// A run of world 0 on the real scene file: the survival clock, pause, game over and its
// booking, driven frame by frame with a fixed seed.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_text.h"
#include "game/core/s_player_prefs.h"
#include "game/game.h"
#include "game/player/move_to_touch_position.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace {

using engine::testing::Stage;

constexpr int kWorld0Scene = 2;

struct WorldRun {
    Stage stage;
    explicit WorldRun(Stage::Options options = {}) : stage(options) {
        testing::startGameIn(stage, kWorld0Scene);
    }
    Score& score() { return *Score::instance(); }
    GameStateController& controller() { return *GameStateController::instance(); }
    engine::SceneObject& player() { return *stage.engine().findObjectWithTag("Player"); }
    engine::Vec3 playerAt() { return player().placement().position(); }
    engine::SceneObject& panel(const char* id) {
        for (auto& o : stage.engine().allObjects())
            if (o->name() == id) return *o;
        throw std::logic_error(id);
    }
};

TEST(World0, WithoutATouchTheScoreRisesOnePointPerSecondAndThePlayerStays) {
    WorldRun run;
    engine::Vec3 start = run.playerAt();
    run.stage.runFor(10.0);
    // The first point comes in the first frame (the clock's last tick is at time 0).
    EXPECT_EQ(run.score().currentScore(), 10);
    EXPECT_EQ(run.playerAt(), start);
    EXPECT_FALSE(run.controller().isGameOver());
    EXPECT_EQ(run.stage.log().count(engine::LogLevel::Error), 0);
}

TEST(World0, APauseStopsPointsAndMovementAndAResumeGoesOn) {
    WorldRun run;
    run.stage.play(engine::TouchScript().press(0, {500, 500}).drag(0.0, 0.2, {600, 500}));
    run.stage.runFor(0.5);
    int points = run.score().currentScore();
    run.controller().OnPause();
    engine::Vec3 at = run.playerAt();
    run.stage.runFor(3.0);
    EXPECT_EQ(run.score().currentScore(), points);
    EXPECT_EQ(run.playerAt(), at);
    EXPECT_EQ(run.stage.clock().timeScale(), 0);
    run.controller().OnResume();
    run.stage.runFor(2.0);
    EXPECT_GT(run.score().currentScore(), points);
}

TEST(World0, GameOverShowsThePanelAfterTheDelayAndBooksTheRunOnce) {
    WorldRun run;
    run.stage.runFor(3.0);
    run.score().IncrementCoins();
    run.score().IncrementCoins();
    run.controller().OnGameOver();
    run.controller().OnGameOver();  // a second end in the delay changes nothing
    run.stage.runFor(0.45);
    EXPECT_FALSE(run.panel("GameOverPanel").activeSelf());
    EXPECT_EQ(run.stage.clock().timeScale(), 1);
    run.stage.runFor(0.1);
    EXPECT_TRUE(run.panel("GameOverPanel").activeSelf());
    EXPECT_EQ(run.stage.clock().timeScale(), 0);
    run.stage.runFor(1.0);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", -1), 2);
    EXPECT_EQ(SPlayerPrefs::GetInt("MAINED_COINS", -1), 2);
    EXPECT_EQ(AllGameController::instance()->AllCoins, 2);
}

}  // namespace
}  // namespace game

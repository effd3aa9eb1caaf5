// The first run of a fresh install in world 0: no wall and no enemy comes while the drag hint
// shows, nor for three seconds after the first drag; a later run brings them in at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/testing/stage.h"
#include "engine/ui/ui_text.h"
#include "game/core/s_player_prefs.h"
#include "game/player/first_run_hint.h"
#include "game/run/game_state_controller.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace world0_first_run_test {
namespace {

using engine::testing::Stage;

constexpr double kGrace = 3;  // world 0's grace after the first drag

// What is in play of the walls and the enemies that come for the character, by template.
std::string hazardsInPlay(Stage& stage) {
    std::string names;
    for (const char* tag : {"Obstacle", "EnemiesTag"})
        stage.engine().forEachObjectWithTag(
            tag, [&](engine::SceneObject& o) { names += o.root().name() + " "; });
    return names;
}

// The drag hint's object, while it shows; put away, it is out of sight.
engine::Ref<engine::SceneObject> shownHint(Stage& stage) {
    for (auto& text : stage.engine().findAll<engine::UIText>())
        if (text->object().name() == "DragHint")
            return engine::Ref<engine::SceneObject>(&text->object());
    return {};
}

bool hintSeen() {
    return SPlayerPrefs::GetInt(FirstRunHint::SEEN_KEY, 0) != 0;
}

// A short drag to the right, from the next frame on.
void dragOnce(Stage& stage) {
    engine::TouchScript drag;
    drag.press(0, {540, 960}).drag(0, 0.2, {700, 960}).release(0.25);
    stage.play(drag);
}

// Runs frames until the drag puts the hint away; the game time it did, or -1 after `limit`.
double untilDragged(Stage& stage, double limit) {
    engine::Ref<engine::SceneObject> hint = shownHint(stage);
    if (!hint) return -1;
    const double start = stage.clock().time();
    while (stage.clock().time() - start < limit) {
        stage.frame();
        if (!hint->activeSelf()) return stage.clock().time();
    }
    return -1;
}

Stage::Options seeded(std::uint64_t seed) {
    Stage::Options options;
    options.seed = seed;
    return options;
}

TEST(World0FirstRun, APlayerWhoNeverDragsMeetsNoWallAndNoEnemy) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Stage stage(seeded(seed));
        testing::startGameIn(stage, testing::kWorld0);
        const double start = stage.clock().time();
        while (stage.clock().time() - start < 20 &&
               !GameStateController::instance()->isGameOver()) {
            stage.frame();
            const std::string inPlay = hazardsInPlay(stage);
            ASSERT_EQ(inPlay, "") << "at " << stage.clock().time() - start << " s";
        }
        EXPECT_TRUE(shownHint(stage));
        EXPECT_FALSE(hintSeen());
    }
}

TEST(World0FirstRun, WallsAndEnemiesComeThreeSecondsAfterTheFirstDrag) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Stage stage(seeded(seed));
        testing::startGameIn(stage, testing::kWorld0);
        stage.runFor(4);  // the hint shows a while first
        dragOnce(stage);
        const double dragged = untilDragged(stage, 1);
        ASSERT_GT(dragged, 0);
        while (stage.clock().time() < dragged + kGrace - 0.05) {
            stage.frame();
            const std::string inPlay = hazardsInPlay(stage);
            ASSERT_EQ(inPlay, "") << "at " << stage.clock().time() - dragged << " s after the drag";
        }
        // The wall is laid out the moment the grace ends, the enemies after their own waits
        // (the quickest spawner's at most 5 s).
        stage.runFor(0.1);
        EXPECT_NE(hazardsInPlay(stage).find("Obstacle"), std::string::npos);
        bool enemy = false;
        while (!enemy && stage.clock().time() < dragged + kGrace + 5.1) {
            stage.frame();
            enemy = hazardsInPlay(stage).find("Enemy") != std::string::npos;
        }
        EXPECT_TRUE(enemy);
    }
}

// Once the hint has been put away, every later run starts its walls and enemies at once, as
// a run always did: the first wall is in play from the run's first frame.
TEST(World0FirstRun, ALaterRunKeepsTheUsualRhythm) {
    Stage keeper;  // owns the data folder both runs share
    Stage::Options options;
    options.dataFolder = keeper.tempFolder() / "progress";
    {
        Stage first(options);
        testing::startGameIn(first, testing::kWorld0);
        first.frame();
        dragOnce(first);
        ASSERT_GT(untilDragged(first, 1), 0);
    }
    Stage later(options);
    testing::startGameIn(later, testing::kWorld0);
    EXPECT_TRUE(hintSeen());
    later.frame();
    EXPECT_NE(hazardsInPlay(later).find("Obstacle"), std::string::npos);
    const double start = later.clock().time();
    bool enemy = false;
    while (!enemy && later.clock().time() - start < 5.1) {
        later.frame();
        enemy = hazardsInPlay(later).find("Enemy") != std::string::npos;
    }
    EXPECT_TRUE(enemy);
}

}  // namespace
}  // namespace world0_first_run_test
}  // namespace game

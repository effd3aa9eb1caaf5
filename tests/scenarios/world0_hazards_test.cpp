// World 0 with its hazards, on the real scene files and a fixed seed: what arrives, how a
// still player fares, and that the scene's pool holds every copy it made. Each is a run after
// the first, whose walls and enemies come from its first frame on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/autopilot.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace world0_hazards_test {
namespace {

using engine::testing::Stage;

constexpr int kWorld0Scene = 2;

Stage::Options seeded(std::uint64_t seed) {
    Stage::Options options;
    options.seed = seed;
    return options;
}

bool anyActiveWithTag(Stage& stage, const char* tag) {
    bool found = false;
    stage.engine().forEachObjectWithTag(tag, [&](engine::SceneObject&) { found = true; });
    return found;
}

bool anyActiveNamed(Stage& stage, const std::string& name) {
    for (auto& o : stage.engine().allObjects())
        if (o->name() == name && o->activeInHierarchy()) return true;
    return false;
}

// Every copy of a pooled template is in play or in its pool list, and no item made more
// copies than its buffer. Returns what is wrong, empty when all is well.
std::string poolCensus(Stage& stage) {
    ObjectPool& pool = *ObjectPool::instance();
    std::string wrong;
    for (std::size_t i = 0; i < pool.ObjectPoolItems.size(); ++i) {
        const auto& item = pool.ObjectPoolItems[i];
        if (!item.ObjectPrefab) continue;
        const std::string& name = item.ObjectPrefab->name();
        int copies = 0;
        for (auto& o : stage.engine().allObjects()) {
            if (o.get() == item.ObjectPrefab.get() || o->name() != name) continue;
            ++copies;
            bool stored = false;
            if (i < pool.pooledObjects.size())
                for (const auto& p : pool.pooledObjects[i]) stored = stored || p.get() == o.get();
            if (!o->activeSelf() && !stored) wrong += name + " lost outside the pool; ";
        }
        if (copies > item.BufferAmount)
            wrong += name + ": " + std::to_string(copies) + " copies for a buffer of " +
                     std::to_string(item.BufferAmount) + "; ";
    }
    return wrong;
}

TEST(World0Hazards, AStillPlayerIsCaughtAndTheGameOverPanelShows) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        Stage stage(seeded(seed));
        testing::startLaterRunIn(stage, kWorld0Scene);
        bool hazardSeen = false;
        for (int frame = 0; frame < 60 * 60 && !GameStateController::instance()->isGameOver();
             ++frame) {
            stage.frame();
            hazardSeen = hazardSeen || anyActiveWithTag(stage, "EnemiesTag") ||
                         anyActiveWithTag(stage, "Obstacle");
        }
        EXPECT_TRUE(GameStateController::instance()->isGameOver()) << "seed " << seed;
        EXPECT_TRUE(hazardSeen) << "seed " << seed;
        EXPECT_EQ(Score::instance()->GetLives(), 0) << "seed " << seed;
        stage.runFor(1.0);  // past the game-over delay
        EXPECT_TRUE(anyActiveNamed(stage, "gameOverUI") || anyActiveNamed(stage, "GameOverPanel"))
            << "seed " << seed;
        EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0) << "seed " << seed;
    }
}

// Seconds of game time until the run ends, at most `limit`.
double survival(std::uint64_t seed, bool autoplay, double limit) {
    Stage stage(seeded(seed));
    if (autoplay) stage.engine().addSystem<app::Autopilot>();
    testing::startLaterRunIn(stage, kWorld0Scene);
    double start = stage.clock().time();
    while (!GameStateController::instance()->isGameOver() && stage.clock().time() - start < limit)
        stage.frame();
    return stage.clock().time() - start;
}

TEST(World0Hazards, DodgingOutlastsStandingStill) {
    for (std::uint64_t seed : {1u}) {
        double still = survival(seed, false, 60);
        double dodging = survival(seed, true, 60);
        EXPECT_GT(dodging, still + 10) << "seed " << seed << ": still " << still;
    }
}

TEST(World0Hazards, TwoMinutesOfRunsSweepWallsFireLaunchersAndKeepEveryCopyInThePool) {
    Stage stage(seeded(11));
    stage.engine().addSystem<app::Autopilot>();  // runs long enough for every hazard to come
    testing::startLaterRunIn(stage, kWorld0Scene);
    std::set<std::string> seen;
    int runs = 1;
    for (int frame = 0; frame < 2 * 60 * 60; ++frame) {
        stage.frame();
        for (const char* name : {"Obstacle", "Launcher", "Projectile", "Enemy", "Coin"})
            if (frame % 10 == 0 && anyActiveNamed(stage, name)) seen.insert(name);
        if (frame % 30 == 0) {
            std::string wrong = poolCensus(stage);
            ASSERT_TRUE(wrong.empty()) << "frame " << frame << ": " << wrong;
        }
        auto controller = GameStateController::instance();
        if (controller->isGameOver() && stage.clock().timeScale() == 0) {
            controller->OnRestart();  // as the game-over panel's button does
            stage.frame();
            ++runs;
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Coin", "Enemy", "Launcher", "Obstacle", "Projectile"}));
    EXPECT_GE(runs, 2);
    // Nothing but the refused sign-in of the test's start is worth a warning.
    for (const auto& e : stage.log().entries())
        if (e.level != engine::LogLevel::Info && e.text != "Sign-in failed...")
            ADD_FAILURE() << e.text;
}

}  // namespace
}  // namespace world0_hazards_test
}  // namespace game

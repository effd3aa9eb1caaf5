// The launcher drops over a run of the real world-0 scene: timing, placement, the score bands
// and what happens once the run is over.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "game/hazards/spawn_projectile_on_scale_complete.h"
#include "game/hazards/spawners/projectile_spawner.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/hazards/launcher_rig.h"

namespace game {
namespace projectile_spawner_test {
namespace {

struct SpawnerRig : testing::LauncherRig {
    ProjectileSpawner* spawner = nullptr;
    std::vector<double> placed;  // game times at which a launcher came into play
    std::vector<bool> was;
    SpawnerRig(engine::Vec2 between, float chance, engine::Vec2 initial = {0, 0}) {
        spawner = &stage.createWith<ProjectileSpawner>("Spawner");
        spawner->projectileSpawnerPrefab = stage.engine().templates().require("Launcher");
        spawner->minMaxTimeBetweenSpawns = between;
        spawner->minMaxTimeInitialDelay = initial;
        spawner->chanceToSpawn = chance;
        stage.frame();
        start = stage.clock().time();
        spawner->OnStart();
    }
    double start = 0;
    // Frames, noting every launcher that turns active and checking where it stands.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            stage.frame();
            const std::size_t k = engine::findAll<SpawnProjectileOnScaleComplete>().size();
            if (k > active) {
                for (std::size_t j = active; j < k; ++j) placed.push_back(stage.clock().time());
                for (auto& l : engine::findAll<SpawnProjectileOnScaleComplete>()) {
                    engine::Vec3 at = l->placement().position();
                    const float h = engine::Camera::main()->orthographicSize;
                    EXPECT_LT(std::abs(at.y), h);
                    EXPECT_LT(std::abs(at.x), h * 1080 / 1920);
                    EXPECT_EQ(at.z, 0);
                }
            }
            active = k;
        }
    }
    std::size_t active = 0;
};

TEST(ProjectileSpawner, WaitsTheInitialDelayThenDropsOneEveryIntervalInsideTheView) {
    SpawnerRig rig({1, 1}, 1, {3, 3});
    rig.run(60 * 6);
    ASSERT_GE(rig.placed.size(), 2u);
    EXPECT_NEAR(rig.placed[0] - rig.start, 4, 1.5 / 60);
    EXPECT_NEAR(rig.placed[1] - rig.placed[0], 1, 1.5 / 60);
}

TEST(ProjectileSpawner, NoChanceNoDrops) {
    SpawnerRig rig({0.2f, 0.2f}, 0);
    rig.run(60 * 10);
    EXPECT_TRUE(rig.placed.empty());
}

TEST(ProjectileSpawner, AtHighScoresTheIntervalsAreWholeSecondsUpToThree) {
    SpawnerRig rig({100, 100}, 1);
    for (int i = 0; i < 180; ++i) Score::instance()->IncrementScore();
    rig.run(60 * 115);  // the first interval was drawn at score 0
    ASSERT_GE(rig.placed.size(), 5u);
    for (std::size_t i = 2; i < rig.placed.size(); ++i) {
        const double gap = rig.placed[i] - rig.placed[i - 1];
        const double whole = std::round(gap);
        EXPECT_LE(whole, 3);
        EXPECT_NEAR(gap, whole, 1.5 / 60) << gap;  // a gap of 0 ends at the next frame
    }
}

TEST(ProjectileSpawner, GoesOnAfterGameOverButOnlyZeroWaitsEndOnceTimeStops) {
    for (float between : {0.0f, 1.0f}) {
        SpawnerRig rig({between, between}, 1);
        GameStateController::instance()->OnGameOver();
        rig.run(60);  // the game-over delay passes and the time scale goes to 0
        ASSERT_EQ(rig.stage.clock().timeScale(), 0);

        // Through the half-second delay it kept going; the 1 s wait had not ended by then.
        EXPECT_EQ(rig.placed.empty(), between > 0.5f) << between;
        const std::size_t before = rig.placed.size();
        rig.run(30);
        if (between == 0)
            EXPECT_GE(rig.placed.size(), before + 29);
        else
            EXPECT_EQ(rig.placed.size(), before);
    }
}

TEST(ProjectileSpawner, WithoutAPoolTheDropsEndQuietly) {
    SpawnerRig rig({0.1f, 0.1f}, 1);
    engine::destroyNow(ObjectPool::instance()->object());
    rig.run(60);
    EXPECT_TRUE(rig.placed.empty());
    EXPECT_TRUE(ObjectPool::IsDestroyed());  // none made up in its place
    EXPECT_EQ(rig.stage.log().texts(engine::LogLevel::Error), std::vector<std::string>{});
}

}  // namespace
}  // namespace projectile_spawner_test
}  // namespace game

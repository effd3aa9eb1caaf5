// The launcher drops over a run of the real world-0 scene: timing, placement, the score bands
// and what happens once the run is over.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/render/camera.h"
#include "game/hazards/scale.h"
#include "game/hazards/spawn_projectile_on_scale_complete.h"
#include "game/hazards/spawners/projectile_spawner.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/hazards/launcher_rig.h"

namespace game {
namespace projectile_spawner_test {
namespace {

// The shipped launcher of world 0, dropped by a spawner of the test's own settings. The player
// is taken away, so that no shot ends the run and the survival clock holds the score.
struct SpawnerRig : testing::LauncherRig {
    ProjectileSpawner* spawner = nullptr;
    std::vector<double> placed;  // game times at which a launcher came into play
    SpawnerRig(engine::Vec2 between, float chance, engine::Vec2 initial = {0, 0}) {
        engine::destroyNow(*player());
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
    // Launchers in play last frame, and whether each had grown: a copy shrinks back into the
    // pool and is dropped again, growing afresh.
    std::map<const engine::SceneObject*, bool> inPlay;
    // Frames, noting every launcher that comes into play and checking where it stands.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            stage.frame();
            std::map<const engine::SceneObject*, bool> now;
            for (auto& l : engine::findAll<SpawnProjectileOnScaleComplete>()) {
                engine::SceneObject& o = l->object();
                if (!o.activeInHierarchy()) continue;
                const bool grown = o.findComponent<Scale>()->_completeActionRaised;
                auto was = inPlay.find(&o);
                if (was == inPlay.end() || (was->second && !grown)) {
                    EXPECT_EQ(o.name(), "Launcher");
                    placed.push_back(stage.clock().time());
                    engine::Vec3 at = o.placement().position();
                    const float h = engine::Camera::main()->orthographicSize;
                    EXPECT_LT(std::abs(at.y), h);
                    EXPECT_LT(std::abs(at.x), h * 1080 / 1920);
                    EXPECT_EQ(at.z, 0);
                }
                now[&o] = grown;
            }
            inPlay = std::move(now);
        }
    }
    // Runs until the next launcher comes into play; its time, or -1 for none in `limit` s.
    double next(double limit = 60) {
        const std::size_t before = placed.size();
        for (int i = 0; i < limit * 60 && placed.size() == before; ++i) run(1);
        return placed.size() > before ? placed.back() : -1;
    }
    void reach(int points) {
        while (Score::instance()->currentScore() < points) Score::instance()->IncrementScore();
    }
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

// The interval after a drop is drawn at that drop's score. With (20, 24) the bands cannot be
// mistaken for one another: 20 to 24 s, then exactly 15 s, then 2 to 4 and 0 to 3 whole
// seconds. Both sides of each band's edge.
TEST(ProjectileSpawner, TheIntervalsByScoreBandOnBothSidesOfEachEdge) {
    SpawnerRig rig({20, 24}, 1);
    rig.next();  // the first interval was drawn before any score
    struct Band {
        int score;
        int draws;
        double low, high;      // every interval within these
        std::set<long> whole;  // whole-second bands: every value, each seen
    };
    const std::vector<Band> bands{
        {50, 2, 20, 24, {}},        {51, 2, 15, 15, {}},        {129, 2, 15, 15, {}},
        {130, 16, 2, 4, {2, 3, 4}}, {179, 16, 2, 4, {2, 3, 4}}, {180, 24, 0, 3, {0, 1, 2, 3}},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(b.score);
        rig.reach(b.score);
        double last = rig.next();  // drawn at the score before
        ASSERT_GE(last, 0);
        std::set<long> seen;
        for (int i = 0; i < b.draws; ++i) {
            const double at = rig.next();
            ASSERT_GE(at, 0);
            // A wait of 0 ends at the next frame.
            const double gap = std::max(0.0, at - last - 1.0 / 60);
            EXPECT_GE(gap, b.low - 1.5 / 60);
            EXPECT_LE(gap, b.high + 1.5 / 60);
            if (!b.whole.empty()) {
                EXPECT_NEAR(gap, std::round(gap), 1.5 / 60) << gap;
                seen.insert(std::lround(gap));
            }
            last = at;
        }
        EXPECT_EQ(seen, b.whole);
        EXPECT_EQ(Score::instance()->currentScore(), b.score);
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

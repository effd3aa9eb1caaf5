// The wave spawners on the real world-0 scene, over small enemy templates of our own: kinds and
// looks by score band and world, the waits, the visiting boss and the end of the chain.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/render/sprite_renderer.h"
#include "game/hazards/move_to_player_position.h"
#include "game/hazards/move_to_runner.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/pool_when_hit_object_with_tag.h"
#include "game/hazards/spawners/enemy_spawner.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/hazards/spawner_rig.h"

namespace game {
namespace enemy_spawner_test {
namespace {

using engine::Ref;
using engine::SceneObject;
using Kinds = std::set<std::string>;

// Builds the JSON of one enemy template. The extra components in parts must each start with a
// comma, since they follow the SpriteRenderer inside the same array. The starting sprite,
// Enemy/boss, is not in the looks table below, so an Enemy or Chaser whose look the spawner never
// set is reported as unknown.
std::string foe(const std::string& name, const std::string& parts, bool notifies = true) {
    return R"({"name": ")" + name + R"(", "tag": "Foe", "components": [)" +
           (notifies ? R"({"component": "ActionOnDisabled"}, )" : "") +
           R"({"component": "SpriteRenderer", "sprite": {"sprite": "Enemy/boss"}})" + parts + "]}";
}

// No row of the looks table has 9 lives, so a spawner that leaves the template's value in place
// fails the lives check.
const std::string kHits = R"(, {"component": "PoolWhenHitObjectWithTag", "lives": 9})";

// Holds one spawner of either type, wired to the templates built here. enemyNotifies touches the
// Enemy template alone. Runner never gets ActionOnDisabled, so of a runner pair only the chaser
// reports its removal and one pair leads to one further spawn, not two.
template <class Spawner>
struct WaveRig : testing::SpawnerRig {
    Spawner* spawner = nullptr;
    explicit WaveRig(bool enemyNotifies = true)
        : SpawnerRig({
              foe("Enemy", R"(, {"component": "MoveToPlayerPosition"})" + kHits, enemyNotifies),
              foe("Shooter", R"(, {"component": "MoveWithShootToPlayer", "type": 4})"),
              foe("Blade", R"(, {"component": "MoveWithShootToPlayer", "type": 3})"),
              foe("Tower", ""),
              foe("Boss", R"(, {"component": "MoveToPlayerPositionBoss"})"),
              foe("Chaser", R"(, {"component": "MoveToRunner"})" + kHits),
              foe("Runner", R"(, {"component": "MoveFromRunner", "moveUnitsPerSecond": 0})", false),
          }) {
        spawner = &stage.createWith<Spawner>("WaveSpawner");
        spawner->enemyPrefab = original("Enemy");
        spawner->enemyPrefab5 = original("Shooter");
        spawner->enemyRunner = original("Chaser");
        spawner->redRunner = original("Runner");
        // The two spawner types have different prefab fields, so the choice must be made at
        // compile time; a plain if would not compile for either type.
        if constexpr (std::is_same_v<Spawner, EnemySpawner>) {
            spawner->bossPrefab = original("Boss");
        } else {
            spawner->enemyTower = original("Tower");
            spawner->enemyBlade = original("Blade");
        }
        // No configured delay, so that tests about kinds need not wait long. The tests that
        // measure waits set 10 to 20 before calling OnStart.
        spawner->minMaxSpawnDelay = {0, 0};
    }
    // The list is returned by value, so a loop over it may give objects back while it runs.
    std::vector<Ref<SceneObject>> foes() { return objects("Foe"); }

    // What a spawned object is, checked against the looks table: plain enemies and chasers
    // by their sprite, with the speed and lives that go with it.
    std::string kindOf(SceneObject& o, int enemy2Lives) {
        const std::string& name = o.name();
        // Other templates have one look each and may lack the components read below, so their name
        // is the whole answer.
        if (name != "Enemy" && name != "Chaser") return name;
        std::string sprite = o.findComponent<engine::SpriteRenderer>()->sprite.path();
        float speed = name == "Enemy" ? o.findComponent<MoveToPlayerPosition>()->moveUnitsPerSecond
                                      : o.findComponent<MoveToRunner>()->moveUnitsPerSecond;
        int lives = o.findComponent<PoolWhenHitObjectWithTag>()->lives;
        struct Row {
            const char* sprite;
            float speed;
            int lives;
        };
        const Row rows[] = {{"Enemy/enemy1_", 1.5f, 1},
                            {"Enemy/enemy11_", 1.5f, 1},
                            {"Enemy/enemy2_", 1.0f, enemy2Lives},
                            {"Enemy/enemy330_", 2.0f, 1},
                            {"Enemy/enemy4", 1.4f, 2}};
        // The whole path must match, which keeps enemy1_ and enemy11_ apart.
        for (const Row& r : rows)
            if (sprite == r.sprite) {
                EXPECT_EQ(speed, r.speed) << sprite;
                EXPECT_EQ(lives, r.lives) << sprite;
                // Dropping the six characters of "Enemy/" leaves the short name: a Chaser showing
                // Enemy/enemy4 becomes "chaser enemy4".
                return (name == "Chaser" ? "chaser " : "") + sprite.substr(6);
            }
        ADD_FAILURE() << "unknown look " << sprite;
        return "?";
    }
    // Many spawns at the current score: each start is one more wait and one more spawn.
    std::map<std::string, int> spawnMany(int count, int enemy2Lives) {
        // All starts are made before any time passes, so their waits run side by side. Nothing is
        // given back, so every enemy still in play is counted at the end, including those of an
        // earlier call on the same rig.
        for (int i = 0; i < count; ++i) spawner->OnStart();
        stage.runFor(4.2);  // the longest first wait of any band
        std::map<std::string, int> kinds;
        for (auto& o : foes()) ++kinds[kindOf(*o, enemy2Lives)];
        return kinds;
    }
};

// The exact sets expected at one score: a kind too many fails as surely as one that is missing.
struct BandCase {
    int score;
    Kinds singles;  // besides runner pairs
    Kinds chasers;
};

// The runner and its chaser are left out here, since a pair counts as one spawn and is judged by
// its chaser's look.
Kinds singlesOf(const std::map<std::string, int>& m) {
    Kinds k;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test.
    for (auto& [name, n] : m)
        if (name.rfind("chaser", 0) != 0 && name != "Runner") k.insert(name);
    return k;
}
Kinds chasersOf(const std::map<std::string, int>& m) {
    Kinds k;
    for (auto& [name, n] : m)
        if (name.rfind("chaser", 0) == 0) k.insert(name);
    return k;
}

TEST(EnemySpawner, KindsAndLooksByScoreBandInWorldZero) {
    const Kinds early{"chaser enemy1_", "chaser enemy11_", "chaser enemy2_"};
    const Kinds late{"chaser enemy1_", "chaser enemy11_", "chaser enemy2_", "chaser enemy330_",
                     "chaser enemy4"};
    // Scores 25 and 26 sit on both sides of a band edge, to catch a limit that is off by one.
    const std::vector<BandCase> cases{
        {0, {"enemy1_", "enemy11_", "enemy2_"}, early},
        {25, {"enemy1_", "enemy11_", "enemy2_"}, early},
        {26, {"enemy1_", "enemy11_", "enemy2_", "enemy330_"}, late},
        {36, {"enemy1_", "enemy11_", "enemy2_", "enemy330_", "Shooter", "enemy4"}, late},
        {91, {"enemy1_", "enemy11_", "enemy2_", "enemy330_", "Shooter", "enemy4"}, late},
        // From 121 k 1 no longer gives enemy2_, and k 3 not from 91: none is left.
        {121, {"enemy1_", "enemy330_", "Shooter", "enemy4"}, late},
    };
    for (const BandCase& c : cases) {
        WaveRig<EnemySpawner> rig;
        rig.reach(c.score);
        // Kinds are drawn at random, so the count is large enough that each possible kind is all
        // but certain to turn up.
        auto kinds = rig.spawnMany(400, 1);
        EXPECT_EQ(singlesOf(kinds), c.singles) << c.score;
        EXPECT_EQ(chasersOf(kinds), c.chasers) << c.score;
        // Every runner comes with exactly one chaser. These lookups add a zero entry for each
        // absent kind, so they must stay after chasersOf, which would otherwise report chasers
        // that never came, such as "chaser enemy4" at score 0.
        EXPECT_EQ(kinds["Runner"], kinds["chaser enemy1_"] + kinds["chaser enemy11_"] +
                                       kinds["chaser enemy2_"] + kinds["chaser enemy330_"] +
                                       kinds["chaser enemy4"]);
        EXPECT_GT(kinds["Runner"], 0);
        EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_meet_boss_of_first_world));
    }
}

TEST(EnemySpawner, TheVisitingBossComesOnceFromScore151) {
    WaveRig<EnemySpawner> rig;
    rig.reach(151);
    auto kinds = rig.spawnMany(300, 1);
    // All 300 starts are made at the boss's score, yet just one may bring him.
    EXPECT_EQ(kinds["Boss"], 1);
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_meet_boss_of_first_world));
    EXPECT_GT(kinds["Shooter"], 0);  // the rest go on as at 121
}

TEST(EnemySpawner, TheBossWorldSendsOnlySingleShootersWithFourShots) {
    WaveRig<EnemySpawner> rig;
    rig.score().levelNumber = 1;
    rig.reach(140);  // a first wait of 0 or less: spawned in the next frame, before any shot
    for (int i = 0; i < 200; ++i) rig.spawner->OnStart();
    rig.stage.frames(2);
    auto all = rig.foes();
    ASSERT_EQ(all.size(), 200u);
    for (auto& o : all) {
        ASSERT_EQ(o->name(), "Shooter");
        EXPECT_EQ(o->findComponent<MoveWithShootToPlayer>()->ammo, 4);
    }
    // At the visiting boss's score a shooter comes instead, and the achievement still counts.
    rig.reach(151);
    rig.spawner->OnStart();
    rig.stage.runFor(4.1);
    // The 200 shooters from before are still in play, and the one new start makes 201.
    EXPECT_EQ(rig.inPlay("Foe"), (std::map<std::string, int>{{"Shooter", 201}}));
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_meet_boss_of_first_world));
}

TEST(EnemySpawner2, KindsAndLooksByScoreBandInWorldTwo) {
    // Chasers have a single look per band here, and it changes at 16, while single enemies get
    // enemy330_ only from 26. The enemy2_ look is expected with 2 lives, not 1 as in world zero.
    const std::vector<BandCase> cases{
        {0, {"enemy1_", "enemy11_", "enemy2_"}, {"chaser enemy1_"}},
        {11, {"enemy1_", "enemy11_", "enemy2_", "Blade"}, {"chaser enemy1_"}},
        {16,
         {"enemy1_", "enemy11_", "enemy2_", "Blade", "Shooter", "enemy4"},
         {"chaser enemy330_"}},
        {26,
         {"enemy1_", "enemy11_", "enemy2_", "Blade", "Shooter", "enemy4", "enemy330_"},
         {"chaser enemy330_"}},
        {56,
         {"enemy1_", "enemy11_", "enemy2_", "Blade", "Shooter", "enemy4", "enemy330_", "Tower"},
         {"chaser enemy330_"}},
        {121,
         {"enemy1_", "enemy11_", "Blade", "Shooter", "enemy4", "enemy330_", "Tower"},
         {"chaser enemy330_"}},
        // No boss in this world, whatever the score.
        {200,
         {"enemy1_", "enemy11_", "Blade", "Shooter", "enemy4", "enemy330_", "Tower"},
         {"chaser enemy330_"}},
    };
    for (const BandCase& c : cases) {
        WaveRig<EnemySpawner2> rig;
        rig.reach(c.score);
        auto kinds = rig.spawnMany(400, 2);
        EXPECT_EQ(singlesOf(kinds), c.singles) << c.score;
        EXPECT_EQ(chasersOf(kinds), c.chasers) << c.score;
        EXPECT_GT(kinds["Runner"], 0);
    }
}

// Seconds from a start or a removal until the next enemy is in play; -1 for none in 30 s.
template <class Spawner>
double waitUntilNext(WaveRig<Spawner>& rig) {
    // The field must be empty on entry: an enemy already in play would end the wait after one
    // frame. At least one frame is run, so even an immediate spawn gives a little more than 0.
    const double from = rig.stage.clock().time();
    for (int i = 0; i < 30 * 60; ++i) {
        rig.stage.frame();
        if (!rig.foes().empty()) return rig.stage.clock().time() - from;
    }
    return -1;
}

TEST(EnemySpawner, TheFirstWaitByScoreBand) {
    struct Case {
        int score;
        double low, high;
    };
    for (Case c : {Case{0, 10, 20}, Case{51, 5, 10}, Case{100, 4, 5}, Case{150, 1, 4}}) {
        for (int run = 0; run < 6; ++run) {
            WaveRig<EnemySpawner> rig;
            // Each run draws from its own seed, 7 to 12, set before OnStart so that the first wait
            // already depends on it.
            rig.stage.engine().random().setSeed(std::uint64_t(run) + 7);
            rig.spawner->minMaxSpawnDelay = {10, 20};
            rig.reach(c.score);
            rig.spawner->OnStart();
            const double d = waitUntilNext(rig);
            EXPECT_GE(d, c.low) << c.score;
            // Time is seen in whole frames, so an enemy due at the upper limit shows slightly
            // late. A result of -1 fails the lower bound above.
            EXPECT_LE(d, c.high + 0.05) << c.score;
        }
    }
}

// Collects the distinct waits, in whole seconds, that follow 40 removals at one score. The first
// wait is not recorded, as it follows other rules.
template <class Spawner>
std::set<long> waitsAfterRemoval(int score) {
    WaveRig<Spawner> rig;
    rig.spawner->minMaxSpawnDelay = {10, 20};
    rig.reach(score);
    rig.spawner->OnStart();
    std::set<long> waits;
    waitUntilNext(rig);
    for (int i = 0; i < 40; ++i) {
        // Both halves of a runner pair must go, or the next wait would end at once on the one left
        // behind.
        for (auto& o : rig.foes()) rig.giveBack(*o);
        // Rounding removes the frame or so of delay: 2.02 s counts as 2. A timeout goes in as -1
        // and fails the callers' checks.
        waits.insert(std::lround(waitUntilNext(rig)));
    }
    return waits;
}

TEST(EnemySpawner, TheNextEnemyFollowsARemovalByTheBandsWait) {
    // Comparing whole sets demands that each listed wait occurs at least once and no other does.
    EXPECT_EQ(waitsAfterRemoval<EnemySpawner>(180), (std::set<long>{0, 1, 2}));
    EXPECT_EQ(waitsAfterRemoval<EnemySpawner2>(180), (std::set<long>{0, 1}));
    EXPECT_EQ(waitsAfterRemoval<EnemySpawner2>(150), (std::set<long>{1, 2}));
    // This band allows more values than 40 draws must cover, so only the limits are checked.
    for (long w : waitsAfterRemoval<EnemySpawner>(60)) {
        EXPECT_GE(w, 3);
        EXPECT_LE(w, 10);
    }
}

TEST(EnemySpawner, OneEnemyAtATimeAndARunnerPairStartsSideBySide) {
    WaveRig<EnemySpawner> rig;
    rig.reach(30);
    rig.spawner->OnStart();
    int pairs = 0;
    for (int i = 0; i < 30; ++i) {
        ASSERT_GE(waitUntilNext(rig), 0);
        auto all = rig.foes();
        if (all.size() == 2) {
            ++pairs;
            // The order of the list is not relied on, so each half of the pair is found by name.
            SceneObject& runner = *(all[0]->name() == "Runner" ? all[0] : all[1]);
            SceneObject& chaser = *(all[0]->name() == "Runner" ? all[1] : all[0]);
            ASSERT_EQ(chaser.name(), "Chaser");
            // The runner stands still here; the chaser has had at most one frame's step.
            const engine::Vec3 r = runner.placement().position(), c = chaser.placement().position();
            // The chaser starts 2 units further from the centre than its runner, on the same side:
            // a runner at x = 3 has its chaser at 5, one at -3 has it at -5.
            EXPECT_NEAR(c.x - r.x, r.x > 0 ? 2 : -2, 0.1);
            EXPECT_NEAR(c.y, r.y, 0.1);
        } else {
            ASSERT_EQ(all.size(), 1u);
        }
        rig.stage.frames(120);  // nothing more while it is in play
        ASSERT_EQ(rig.foes().size(), all.size());
        for (auto& o : all) rig.giveBack(*o);
    }
    // Without this the test could pass with the pair checks never reached.
    EXPECT_GT(pairs, 0);
}

TEST(EnemySpawner, TheChainEnds) {
    struct Case {
        const char* what;
        bool notifies;
        std::function<void(WaveRig<EnemySpawner>&, SceneObject&)> end;
    };
    const std::vector<Case> cases{
        {"game over, then removed", true,
         [](auto& rig, SceneObject& e) {
             // The game must be over before the enemy goes, because its removal is what would
             // start the next wait.
             rig.controller().OnGameOver();
             rig.giveBack(e);
         }},
        {"the enemy cannot tell it has gone", false,
         [](auto& rig, SceneObject& e) { rig.giveBack(e); }},
        {"the spawner is switched off", true,
         [](auto& rig, SceneObject& e) {
             // Switched off first for the same reason: the removal must find the spawner already
             // disabled.
             rig.spawner->setEnabled(false);
             rig.giveBack(e);
         }},
    };
    for (const Case& c : cases) {
        WaveRig<EnemySpawner> rig(c.notifies);
        rig.spawner->OnStart();
        // The enemy to remove must be a single one, since the second case silences only the Enemy
        // template; a chaser would still report its removal and keep the chain going.
        waitUntilNext(rig);
        // Runner pairs go by (their chaser tells) until a single enemy is the one in play.
        for (int i = 0; i < 50 && rig.foes().size() != 1; ++i) {
            for (auto& o : rig.foes()) rig.giveBack(*o);
            waitUntilNext(rig);
        }
        auto all = rig.foes();
        // Reached with another count only if 50 tries brought no single enemy.
        ASSERT_EQ(all.size(), 1u);
        c.end(rig, *all.front());
        // Longer than any wait after a removal that the tests above expect, the longest being 10
        // s, so a chain still alive would show an enemy by now.
        rig.stage.runFor(25);
        EXPECT_TRUE(rig.foes().empty()) << c.what;
    }
}

}  // namespace
}  // namespace enemy_spawner_test
}  // namespace game

// The wave spawners over the shipped enemy templates, taken from the real scenes' pools:
// kinds and looks by score band and world, the waits, the visiting boss, the end of the chain
// and a real enemy reaching the real player.
#include <gtest/gtest.h>

#include <algorithm>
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

const std::set<std::string> kFoes{"Enemy", "EnemyShooter", "EnemyBlade", "EnemyTower",
                                  "Boss",  "EnemyRunner",  "RedRunner",  "SilentEnemy"};

// EnemySpawner in world 0, EnemySpawner2 in world 2, wired to the scene's own templates as
// the scene wires its spawners. The player is away unless a test wants it.
template <class Spawner>
struct WaveRig : testing::SpawnerRig {
    static constexpr bool kFirst = std::is_same_v<Spawner, EnemySpawner>;
    Spawner* spawner = nullptr;
    // With `enemyNotifies` false the plain enemy is the shipped one without its removal notice.
    explicit WaveRig(bool enemyNotifies = true, bool withPlayer = false, std::uint64_t seed = 1)
        : SpawnerRig(kFirst ? testing::kWorld0Scene : testing::kWorld2Scene,
                     {testing::shippedTemplateAs("Enemy", "SilentEnemy", {"ActionOnDisabled"})},
                     seed) {
        if (!withPlayer) playerAway();
        spawner = &stage.createWith<Spawner>("WaveSpawner");
        spawner->enemyPrefab = original(enemyNotifies ? "Enemy" : "SilentEnemy");
        spawner->enemyPrefab5 = original("EnemyShooter");
        spawner->enemyRunner = original("EnemyRunner");
        spawner->redRunner = original("RedRunner");
        if constexpr (kFirst) {
            spawner->bossPrefab = original("Boss");
        } else {
            spawner->enemyTower = original("EnemyTower");
            spawner->enemyBlade = original("EnemyBlade");
        }
        spawner->minMaxSpawnDelay = {0, 0};
    }
    std::vector<Ref<SceneObject>> foes() { return objects(kFoes); }
    // foes() is not empty, asked without a list: the waits ask it in every frame.
    bool anyFoe() {
        bool any = false;
        for (std::string_view tag : {"EnemiesTag", "toRun"})
            stage.engine().forEachObjectWithTag(tag, [&](SceneObject& o) {
                any = any || (!o.parent() && kFoes.count(o.name()) &&
                              stage.engine().templates().find(o.name()).get() != &o);
            });
        return any;
    }

    // What a spawned object is, checked against the looks table: plain enemies and chasers
    // by their sprite, with the speed and lives that go with it.
    std::string kindOf(SceneObject& o, int enemy2Lives) {
        const std::string& name = o.name();
        if (name != "Enemy" && name != "EnemyRunner") return name;
        std::string sprite = o.findComponentInChildren<engine::SpriteRenderer>()->sprite.path();
        float speed = name == "Enemy" ? o.findComponent<MoveToPlayerPosition>()->moveUnitsPerSecond
                                      : o.findComponent<MoveToRunner>()->moveUnitsPerSecond;
        int lives = o.findComponentInChildren<PoolWhenHitObjectWithTag>()->lives;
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
        for (const Row& r : rows)
            if (sprite == r.sprite) {
                EXPECT_EQ(speed, r.speed) << sprite;
                EXPECT_EQ(lives, r.lives) << sprite;
                return (name == "EnemyRunner" ? "chaser " : "") + sprite.substr(6);
            }
        ADD_FAILURE() << "unknown look " << sprite;
        return "?";
    }
    // Many spawns at the current score: each start is one more wait and one more spawn. Below
    // score 150 every first wait is 0 or less and ends at the next frame.
    std::map<std::string, int> spawnMany(int count, int enemy2Lives, double seconds = 0) {
        for (int i = 0; i < count; ++i) spawner->OnStart();
        stage.frames(2);
        if (seconds > 0) stage.runFor(seconds);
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

Kinds singlesOf(const std::map<std::string, int>& m) {
    Kinds k;
    for (auto& [name, n] : m)
        if (name.rfind("chaser", 0) != 0 && name != "RedRunner") k.insert(name);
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
    const std::vector<BandCase> cases{
        {0, {"enemy1_", "enemy11_", "enemy2_"}, early},
        {25, {"enemy1_", "enemy11_", "enemy2_"}, early},
        {26, {"enemy1_", "enemy11_", "enemy2_", "enemy330_"}, late},
        {36, {"enemy1_", "enemy11_", "enemy2_", "enemy330_", "EnemyShooter", "enemy4"}, late},
        {91, {"enemy1_", "enemy11_", "enemy2_", "enemy330_", "EnemyShooter", "enemy4"}, late},
        // From 121 k 1 no longer gives enemy2_, and k 3 not from 91: none is left.
        {121, {"enemy1_", "enemy330_", "EnemyShooter", "enemy4"}, late},
    };
    for (const BandCase& c : cases) {
        WaveRig<EnemySpawner> rig;
        rig.reach(c.score);
        auto kinds = rig.spawnMany(400, 1);
        EXPECT_EQ(singlesOf(kinds), c.singles) << c.score;
        EXPECT_EQ(chasersOf(kinds), c.chasers) << c.score;
        EXPECT_EQ(kinds["RedRunner"], kinds["chaser enemy1_"] + kinds["chaser enemy11_"] +
                                          kinds["chaser enemy2_"] + kinds["chaser enemy330_"] +
                                          kinds["chaser enemy4"]);
        EXPECT_GT(kinds["RedRunner"], 0);
        EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_meet_boss_of_first_world));
    }
}

TEST(EnemySpawner, TheVisitingBossComesOnceFromScore151) {
    WaveRig<EnemySpawner> rig;
    rig.reach(151);
    auto kinds = rig.spawnMany(300, 1, 4.1);  // the band's first waits: up to 4 s
    EXPECT_EQ(kinds["Boss"], 1);
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_meet_boss_of_first_world));
    EXPECT_GT(kinds["EnemyShooter"], 0);  // the rest go on as at 121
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
        ASSERT_EQ(o->name(), "EnemyShooter");
        EXPECT_EQ(o->findComponent<MoveWithShootToPlayer>()->ammo, 4);
    }
    // At the visiting boss's score a shooter comes instead, and the achievement still counts.
    rig.reach(151);
    rig.spawner->OnStart();
    rig.stage.runFor(4.1);
    EXPECT_EQ(rig.inPlay(kFoes), (std::map<std::string, int>{{"EnemyShooter", 201}}));
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_meet_boss_of_first_world));
}

TEST(EnemySpawner2, KindsAndLooksByScoreBandInWorldTwo) {
    const std::vector<BandCase> cases{
        {0, {"enemy1_", "enemy11_", "enemy2_"}, {"chaser enemy1_"}},
        {11, {"enemy1_", "enemy11_", "enemy2_", "EnemyBlade"}, {"chaser enemy1_"}},
        {16,
         {"enemy1_", "enemy11_", "enemy2_", "EnemyBlade", "EnemyShooter", "enemy4"},
         {"chaser enemy330_"}},
        {26,
         {"enemy1_", "enemy11_", "enemy2_", "EnemyBlade", "EnemyShooter", "enemy4", "enemy330_"},
         {"chaser enemy330_"}},
        {56,
         {"enemy1_", "enemy11_", "enemy2_", "EnemyBlade", "EnemyShooter", "enemy4", "enemy330_",
          "EnemyTower"},
         {"chaser enemy330_"}},
        {121,
         {"enemy1_", "enemy11_", "EnemyBlade", "EnemyShooter", "enemy4", "enemy330_", "EnemyTower"},
         {"chaser enemy330_"}},
        // No boss in this world, whatever the score.
        {200,
         {"enemy1_", "enemy11_", "EnemyBlade", "EnemyShooter", "enemy4", "enemy330_", "EnemyTower"},
         {"chaser enemy330_"}},
    };
    for (const BandCase& c : cases) {
        WaveRig<EnemySpawner2> rig;
        rig.reach(c.score);
        auto kinds = rig.spawnMany(400, 2);
        EXPECT_EQ(singlesOf(kinds), c.singles) << c.score;
        EXPECT_EQ(chasersOf(kinds), c.chasers) << c.score;
        EXPECT_GT(kinds["RedRunner"], 0);
    }
}

// Seconds from a start or a removal until the next enemy is in play; -1 for none in 30 s.
template <class Spawner>
double waitUntilNext(WaveRig<Spawner>& rig) {
    const double from = rig.stage.clock().time();
    for (int i = 0; i < 30 * 60; ++i) {
        rig.stage.frame();
        if (rig.anyFoe()) return rig.stage.clock().time() - from;
    }
    return -1;
}

// Waits drawn at one score: all within [low, high]; in a whole-second band, every value seen.
struct WaitBand {
    int score;
    int draws;
    double low, high;
    std::set<long> whole;
};

template <class Spawner>
void checkWaits(WaveRig<Spawner>& rig, const std::vector<WaitBand>& bands,
                const std::function<double()>& next) {
    for (const WaitBand& b : bands) {
        SCOPED_TRACE(b.score);
        rig.reach(b.score);
        std::set<long> seen;
        for (int i = 0; i < b.draws; ++i) {
            // The spawn comes in the first frame at or after the wait's end; a wait of 0 or
            // less ends at the next frame.
            double d = next();
            if (d < 1.5 / 60) d = 0;
            EXPECT_GE(d, b.low - 1e-3);
            EXPECT_LE(d, b.high + 1.0 / 60 + 1e-3);
            if (!b.whole.empty()) seen.insert(std::lround(d));
        }
        EXPECT_EQ(seen, b.whole);
        ASSERT_EQ(rig.score().currentScore(), b.score);
    }
}

// With (20, 24.5) no two bands of the first wait overlap: 20 to 24.5 s, 14.5 to 15, 9.5 to
// 14, then whole seconds 1 to 4 and 0 to 2. Both sides of each edge.
TEST(EnemySpawner, TheFirstWaitByScoreBandOnBothSidesOfEachEdge) {
    WaveRig<EnemySpawner> rig;
    rig.spawner->minMaxSpawnDelay = {20, 24.5f};
    const std::set<long> oneToFour{1, 2, 3, 4}, upToTwo{0, 1, 2};
    checkWaits<EnemySpawner>(rig,
                             {{50, 2, 20, 24.5, {}},
                              {51, 2, 14.5, 15, {}},
                              {99, 2, 14.5, 15, {}},
                              {100, 2, 9.5, 14, {}},
                              {149, 2, 9.5, 14, {}},
                              {150, 16, 1, 4, oneToFour},
                              {179, 16, 1, 4, oneToFour},
                              {180, 16, 0, 2, upToTwo}},
                             [&] {
                                 rig.spawner->OnStart();
                                 const double d = waitUntilNext(rig);
                                 // Off while the spawn is given back: no wait follows it.
                                 rig.spawner->setEnabled(false);
                                 for (auto& o : rig.foes()) rig.giveBack(*o);
                                 rig.spawner->setEnabled(true);
                                 return d;
                             });
}

std::set<long> wholeFrom(long a, long b) {
    std::set<long> all;
    for (long i = a; i <= b; ++i) all.insert(i);
    return all;
}

// The next spawn after a removal, by the score at the removal. Both sides of each edge.
template <class Spawner>
void checkRemovalWaits(const std::vector<WaitBand>& bands) {
    WaveRig<Spawner> rig;
    rig.spawner->minMaxSpawnDelay = {20, 24.5f};
    rig.spawner->OnStart();
    ASSERT_GE(waitUntilNext(rig), 0);
    checkWaits<Spawner>(rig, bands, [&] {
        for (auto& o : rig.foes()) rig.giveBack(*o);
        return waitUntilNext(rig);
    });
}

TEST(EnemySpawner, TheNextEnemyFollowsARemovalByTheBandsWaitOnBothSidesOfEachEdge) {
    checkRemovalWaits<EnemySpawner>({{50, 2, 20, 24.5, {}},
                                     {51, 40, 3, 10, wholeFrom(3, 10)},
                                     {99, 40, 3, 10, wholeFrom(3, 10)},
                                     {100, 30, 1, 5, wholeFrom(1, 5)},
                                     {149, 30, 1, 5, wholeFrom(1, 5)},
                                     {150, 20, 0, 3, wholeFrom(0, 3)},
                                     {179, 20, 0, 3, wholeFrom(0, 3)},
                                     {180, 16, 0, 2, wholeFrom(0, 2)}});
    checkRemovalWaits<EnemySpawner2>({{50, 2, 20, 24.5, {}},
                                      {51, 30, 3, 8, wholeFrom(3, 8)},
                                      {99, 30, 3, 8, wholeFrom(3, 8)},
                                      {100, 24, 1, 4, wholeFrom(1, 4)},
                                      {149, 24, 1, 4, wholeFrom(1, 4)},
                                      {150, 12, 1, 2, wholeFrom(1, 2)},
                                      {179, 12, 1, 2, wholeFrom(1, 2)},
                                      {180, 12, 0, 1, wholeFrom(0, 1)}});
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
            SceneObject& runner = *(all[0]->name() == "RedRunner" ? all[0] : all[1]);
            SceneObject& chaser = *(all[0]->name() == "RedRunner" ? all[1] : all[0]);
            ASSERT_EQ(chaser.name(), "EnemyRunner");
            // Both have had at most one frame's step.
            const engine::Vec3 r = runner.placement().position(), c = chaser.placement().position();
            EXPECT_NEAR(c.x - r.x, r.x > 0 ? 2 : -2, 0.1);
            EXPECT_NEAR(c.y, r.y, 0.1);
        } else {
            ASSERT_EQ(all.size(), 1u);
        }
        rig.stage.frames(120);  // nothing more while it is in play
        for (auto& o : rig.foes())
            ASSERT_TRUE(std::find(all.begin(), all.end(), o) != all.end()) << o->name();
        for (auto& o : all)
            if (o->activeSelf()) rig.giveBack(*o);
    }
    EXPECT_GT(pairs, 0);
}

// Runner pairs go by (their chaser tells) until a single enemy is the one in play.
template <class Spawner>
Ref<SceneObject> untilASingleEnemy(WaveRig<Spawner>& rig) {
    for (int i = 0; i < 50; ++i) {
        if (waitUntilNext(rig) < 0) return {};
        auto all = rig.foes();
        if (all.size() == 1) return all.front();
        for (auto& o : all) rig.giveBack(*o);
    }
    return {};
}

TEST(EnemySpawner, ARealEnemyReachesTheStillPlayerAndItsCopyServesTheNextSpawn) {
    WaveRig<EnemySpawner> rig(true, true);
    const int lives = rig.score().GetLives();
    rig.spawner->OnStart();
    Ref<SceneObject> enemy = untilASingleEnemy(rig);
    ASSERT_TRUE(enemy);
    ASSERT_EQ(enemy->name(), "Enemy");
    for (int i = 0; i < 60 * 30 && rig.score().GetLives() == lives; ++i) rig.stage.frame();
    EXPECT_EQ(rig.score().GetLives(), lives - 1);
    EXPECT_TRUE(rig.pooled(*enemy));  // spent on the hit
    // Its removal brought the next spawn; the next plain enemy is the same copy, from the pool.
    Ref<SceneObject> next = untilASingleEnemy(rig);
    ASSERT_TRUE(next);
    EXPECT_EQ(next, enemy);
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
             rig.controller().OnGameOver();
             rig.giveBack(e);
         }},
        {"the enemy cannot tell it has gone", false,
         [](auto& rig, SceneObject& e) { rig.giveBack(e); }},
        {"the spawner is switched off", true,
         [](auto& rig, SceneObject& e) {
             rig.spawner->setEnabled(false);
             rig.giveBack(e);
         }},
    };
    for (const Case& c : cases) {
        WaveRig<EnemySpawner> rig(c.notifies);
        rig.spawner->OnStart();
        Ref<SceneObject> single = untilASingleEnemy(rig);
        ASSERT_TRUE(single);
        c.end(rig, *single);
        rig.stage.runFor(25);
        EXPECT_TRUE(rig.foes().empty()) << c.what;
    }
}

}  // namespace
}  // namespace enemy_spawner_test
}  // namespace game

// The walkers, shooters, towers and spikes on the real world-0 scene: the game-speed factor,
// the chaser's choice of prey, and standing still once the player is gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/hazards/move_to_player_position.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/hazards/move_to_runner.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/pool_when_hit_object_with_tag_red.h"
#include "game/hazards/tower_shoot.h"
#include "tests/game/hazards/enemy_rig.h"

namespace game {
namespace enemy_movers_test {
namespace {

using engine::Vec3;
using testing::EnemyRig;

// Each mover far from the player (so the shooters are still closing in), as one object.
struct Kind {
    std::string name;
    std::function<engine::Component&(EnemyRig&)> make;
};

std::vector<Kind> kinds() {
    const Vec3 far{2, 5, 0};  // 5.4 units from the player: out of every range
    return {
        {"walker",
         [=](EnemyRig& r) -> engine::Component& { return r.enemy<MoveToPlayerPosition>(far); }},
        {"chaser", [=](EnemyRig& r) -> engine::Component& { return r.enemy<MoveToRunner>(far); }},
        {"shooter",
         [=](EnemyRig& r) -> engine::Component& {
             auto& s = r.enemy<MoveWithShootToPlayer>(far);
             s.SpikePref = r.spikePref;
             return s;
         }},
        {"tower",
         [=](EnemyRig& r) -> engine::Component& {
             auto& t = r.enemy<TowerShoot>(far);
             t.SpikePref = r.spikePref;
             return t;
         }},
        {"spike",
         [=](EnemyRig& r) -> engine::Component& {
             auto& s = r.enemy<ShootPlayerSpike>(far, "Spike");
             s.SetAng(0);
             return s;
         }},
    };
}

TEST(EnemyMovers, HalfTheGameSpeedHalvesEveryMoversStep) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        EnemyRig rig;
        rig.stage.runFor(2.1);  // the shooters' reload has passed, so they walk
        engine::Component& mover = kind.make(rig);
        auto step = [&] {
            Vec3 before = mover.placement().position();
            rig.stage.frame();
            return (mover.placement().position() - before).length();
        };
        const float full = step();
        EXPECT_GT(full, 0.05f);
        Score::instance()->timeMultiplier = 0.5f;
        EXPECT_NEAR(step(), full / 2, 1e-4f);
    }
}

TEST(EnemyMovers, TheChaserWalksAtThePlayerUntilARedRunnerIsActive) {
    EnemyRig rig;
    auto& chaser = rig.enemy<MoveToRunner>({0, 4, 0});  // straight above the player
    rig.stage.frames(10);
    Vec3 at = chaser.placement().position();
    EXPECT_FLOAT_EQ(at.x, rig.playerAt().x);  // straight down at the player
    EXPECT_LT(at.y, rig.playerAt().y + 4);

    // A red runner to the right of the chaser, standing still.
    engine::SceneObject& runner = rig.stage.createObject("RedRunner");
    runner.setTag("toRun");
    runner.setActive(false);
    runner.addComponent<MoveFromRunner>().move = MoveFromRunner::kStopped;
    runner.placement().setPosition(at + Vec3{2, 0, 0});
    runner.setActive(true);
    rig.stage.frame();
    Vec3 now = chaser.placement().position();
    EXPECT_GT(now.x, at.x);  // the very first frame turns it towards the runner
    EXPECT_FLOAT_EQ(now.y, at.y);

    // The runner leaves play: back to the player.
    runner.setActive(false);
    at = now;
    rig.stage.frame();
    now = chaser.placement().position();
    EXPECT_LT(now.y, at.y);
    EXPECT_LT(now.x, at.x);
}

// The walkers as the scenes ship them, each from its world's pool, walking into the still
// character: a plain enemy is spent by the hit it deals, a cager shuts the character in.
TEST(EnemyMovers, TheShippedWalkersReachTheCharacterAndDealTheirTouch) {
    struct Case {
        const char* name;
        int world;
        bool caged;
    };
    for (Case c :
         {Case{"Enemy", testing::kWorld0, false}, Case{"Cager", testing::kBossWorld, true}}) {
        SCOPED_TRACE(c.name);
        testing::WorldEnemies rig(c.world);
        // The boss world's own boss stands aside.
        rig.stage.engine().forEach<MoveToPlayerPositionBoss1_2>(
            [](MoveToPlayerPositionBoss1_2& boss) { boss.moveUnitsPerSecond = 0; });
        engine::SceneObject& o = rig.bring(c.name, rig.playerAt() + Vec3(1.5f, 2, 0));
        for (int i = 0; i < 5 * 60 && o.activeSelf() && !rig.score().isCaged; ++i)
            rig.stage.frame();
        EXPECT_EQ(rig.score().isCaged, c.caged);
        EXPECT_EQ(rig.score().GetLives(), c.caged ? 0 : 2);
        EXPECT_TRUE(testing::WorldEnemies::pooled(o));  // spent by its touch
    }
}

// The runner pair of world 0: the chaser hunts the red runner, and each lasting touch of it
// costs the runner a life.
TEST(EnemyMovers, TheChaserOfARunnerPairHuntsItsRedRunnerDown) {
    testing::WorldEnemies rig;
    engine::SceneObject& runner = rig.bring("RedRunner", {-2, -4.5f, 0});
    engine::SceneObject& chaser = rig.bring("EnemyRunner", {-2, -4.1f, 0});
    auto& hits = *runner.findComponent<PoolWhenHitObjectWithTagRed>();
    rig.stage.runFor(1);
    EXPECT_LT(hits.lives, 8);
    EXPECT_TRUE(chaser.activeSelf());
    // Outrun now, it still heads for the runner, not for the character.
    const Vec3 from = chaser.placement().position();
    const Vec3 prey = runner.placement().position() - from;
    rig.stage.frame();
    const Vec3 step = chaser.placement().position() - from;
    EXPECT_GT((step.x * prey.x + step.y * prey.y) / (step.length() * prey.length()), 0.99f);
}

TEST(EnemyMovers, WithThePlayerDestroyedNothingMovesOrFails) {
    EnemyRig rig;
    rig.stage.runFor(2.1);
    std::vector<engine::Component*> movers;
    for (const Kind& kind : kinds())
        if (kind.name != "spike") movers.push_back(&kind.make(rig));
    // And each shooter in range, ready to fire.
    auto& shooter = rig.enemy<MoveWithShootToPlayer>({0, 2, 0});
    shooter.SpikePref = rig.spikePref;
    auto& tower = rig.enemy<TowerShoot>({0, 2, 0});
    tower.SpikePref = rig.spikePref;
    movers.push_back(&shooter);
    movers.push_back(&tower);

    // A spike already in flight keeps its course: it no longer looks at the player.
    auto& flying = rig.enemy<ShootPlayerSpike>({2, 0, 0}, "Spike");
    flying.SetAng(0);

    rig.stage.log().clear();  // the refused sign-in of the start
    rig.stage.engine().destroyNow(rig.player());
    ASSERT_FALSE(rig.stage.engine().findObjectWithTag("Player"));
    // A spike fired now has no one to aim at.
    engine::SceneObject& lateSpike = rig.stage.createObject("Spike");
    lateSpike.placement().setPosition({1, 1, 0});
    auto& late = lateSpike.addComponent<ShootPlayerSpike>();
    late.SetAng(0);
    movers.push_back(&late);

    std::vector<Vec3> at;
    for (auto* m : movers) at.push_back(m->placement().position());
    const int spikes = rig.spikesInPlay();
    const Vec3 flyingFrom = flying.placement().position();
    rig.stage.runFor(2);
    EXPECT_NEAR((flying.placement().position() - flyingFrom).length(), 20, 0.2f);
    for (std::size_t i = 0; i < movers.size(); ++i)
        EXPECT_EQ(movers[i]->placement().position(), at[i]) << movers[i]->typeName();
    EXPECT_EQ(rig.spikesInPlay(), spikes);  // nobody fired
    EXPECT_EQ(shooter.ammo, 5);
    EXPECT_EQ(tower.ammo, 5);
    EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0);
    EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Warning), 0);
}

}  // namespace
}  // namespace enemy_movers_test
}  // namespace game

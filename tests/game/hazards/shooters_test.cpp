// The shooters, the blade, the tower and their spikes as the scenes ship them: real copies from
// the scene's pool, real spikes, and real contacts with each other and with the character.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/sprite_renderer.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/tower_shoot.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/hazards/enemy_rig.h"

namespace game {
namespace shooters_test {
namespace {

using engine::SceneObject;
using engine::Vec3;
using testing::WorldEnemies;

std::string look(const SceneObject& o) {
    return o.findComponentInChildren<engine::SpriteRenderer>()->sprite.path();
}

MoveWithShootToPlayer& shots(SceneObject& o) {
    return *o.findComponent<MoveWithShootToPlayer>();
}

TEST(Shooters, OneFrameReadyToFireDependsOnKindRangeAndTheViewEdge) {
    struct Case {
        const char* what;
        const char* name;  // the template
        int type;          // 0 keeps the template's own kind
        int ammo;
        Vec3 offset;  // from the player at (0, -2); the view is ±2.81 × ±5
        int fired;
        std::string look;  // "" when the frame leaves it as it was
    };
    const Case cases[] = {
        {"shooter at 2.4 with 5", "EnemyShooter", 0, 5, {0, 2.4f, 0}, 3, "Enemy/enemy4_0"},
        {"shooter at 2.4 with 6", "EnemyShooter", 0, 6, {0, 2.4f, 0}, 3, "Enemy/enemy330_"},
        {"shooter with its last 2", "EnemyShooter", 0, 2, {0, 2.4f, 0}, 2, "Enemy/enemy4_1"},
        {"shooter at 4.8 is out of range", "EnemyShooter", 0, 5, {2, 4.36f, 0}, 0, ""},
        {"blade at 4.8", "EnemyBlade", 0, 5, {2, 4.36f, 0}, 1, ""},
        {"blade beyond 5", "EnemyBlade", 0, 5, {2.2f, 4.8f, 0}, 0, ""},
        {"rammer", "EnemyShooter", 2, 5, {0, 2, 0}, 1, ""},
        {"four-shot kind", "EnemyShooter", 4, 5, {0, 2, 0}, 3, ""},
        {"unknown kind only fires a last pair", "EnemyShooter", 9, 5, {0, 2, 0}, 0, ""},
        {"near the right edge", "EnemyShooter", 0, 5, {2.4f, 0, 0}, 0, ""},
        {"near the bottom edge", "EnemyShooter", 0, 5, {0, -2.6f, 0}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldEnemies rig(testing::kWorld2);
        rig.stage.runFor(2.1);  // past the first reload
        SceneObject& o = rig.bring(c.name, rig.playerAt() + c.offset);
        MoveWithShootToPlayer& s = shots(o);
        if (c.type) s.type = c.type;
        s.ammo = c.ammo;
        const std::string before = look(o);
        const float distBefore = (o.placement().position() - rig.playerAt()).length();
        rig.stage.frame();
        EXPECT_EQ(rig.inPlay("Spike"), c.fired);
        EXPECT_EQ(s.ammo, c.ammo - c.fired);
        EXPECT_EQ(look(o), c.look.empty() ? before : c.look);
        EXPECT_TRUE(o.activeSelf());  // its own spikes start on it and pass
        const float distAfter = (o.placement().position() - rig.playerAt()).length();
        if (c.fired == 0 && c.type != 9) {
            EXPECT_LT(distAfter, distBefore);  // closing in
        }
    }
}

TEST(Shooters, AShootersOwnVolleyLeavesItStandingButAnotherShootersSpikeKillsIt) {
    WorldEnemies rig;
    rig.stage.runFor(2.1);
    // One shooter in range above the player; its volley starts inside it.
    SceneObject& lone = rig.bring("EnemyShooter", rig.playerAt() + Vec3(1.2f, 1.8f, 0));
    rig.stage.frame();
    ASSERT_EQ(shots(lone).ammo, 2);
    rig.stage.frames(10);
    ASSERT_TRUE(lone.activeSelf()) << "killed by its own volley";
    EXPECT_FALSE(WorldEnemies::unlocked(GPGSIds::achievement_shoot_them_selfs));
    EXPECT_FALSE(WorldEnemies::unlocked(GPGSIds::achievement_beat_shooter_enemy));
    ObjectPool::instance()->PoolObject(lone);
    rig.stage.runFor(2.1);  // the copy's reload carries over to its next use
    rig.score().SetLives(3);

    // Two in a column over the player: the upper one's spikes fly down through the lower one.
    SceneObject& upper = rig.bring("EnemyShooter", rig.playerAt() + Vec3(0, 2.4f, 0));
    SceneObject& lower = rig.bring("EnemyShooter", rig.playerAt() + Vec3(0, 1.2f, 0));
    rig.stage.frame();
    ASSERT_EQ(shots(upper).ammo, 2);
    ASSERT_EQ(shots(lower).ammo, 2);
    rig.stage.runFor(0.5);
    EXPECT_TRUE(WorldEnemies::pooled(lower));
    EXPECT_TRUE(upper.activeSelf());
    EXPECT_TRUE(WorldEnemies::unlocked(GPGSIds::achievement_shoot_them_selfs));
    EXPECT_TRUE(WorldEnemies::unlocked(GPGSIds::achievement_beat_shooter_enemy));
}

TEST(Shooters, AShooterHitsTheCharacterFiresAgainThenLeavesRightAndIsGivenBackAtTheSide) {
    WorldEnemies rig;
    rig.stage.runFor(2.1);
    SceneObject& o = rig.bring("EnemyShooter", rig.playerAt() + Vec3(0, 2, 0));
    MoveWithShootToPlayer& s = shots(o);
    EXPECT_EQ(look(o), "Enemy/enemy3_");
    rig.stage.frame();
    ASSERT_EQ(s.ammo, 2);
    EXPECT_EQ(rig.inPlay("Spike"), 3);
    const double firstVolley = rig.stage.clock().time();
    const float near = (o.placement().position() - rig.playerAt()).length();
    rig.stage.runFor(1);
    // The volley reached the still character: a life gone, and the spike that hit it is spent.
    EXPECT_EQ(rig.score().GetLives(), 2);
    EXPECT_LT(rig.inPlay("Spike"), 3);
    EXPECT_GT((o.placement().position() - rig.playerAt()).length(), near);  // backing off
    EXPECT_EQ(s.ammo, 2);
    while (s.ammo > 0 && rig.stage.clock().time() < firstVolley + 6) rig.stage.frame();
    EXPECT_EQ(s.ammo, 0);
    EXPECT_GT(rig.stage.clock().time(), firstVolley + 2);
    EXPECT_EQ(look(o), "Enemy/enemy4_1");
    for (int i = 0; i < 8 * 60 && o.activeSelf(); ++i) {
        const float x = o.placement().position().x;
        rig.stage.frame();
        if (o.activeSelf()) {
            EXPECT_GE(o.placement().position().x, x);  // on its way out to the right
        }
    }
    EXPECT_TRUE(WorldEnemies::pooled(o));
    EXPECT_GT(o.placement().position().x, rig.w + 2);
    EXPECT_EQ(WorldEnemies::unlockedCount(), 0);  // it was never killed

    // Taken again and re-armed: five shots and its first look.
    SceneObject& again = rig.bring("EnemyShooter", {0, rig.h + 0.5f, 0});
    EXPECT_EQ(&again, &o);
    EXPECT_EQ(shots(again).ammo, 5);
    EXPECT_EQ(look(again), "Enemy/enemy3_");
}

TEST(Shooters, ASpentRammerKeepsChasingAndStaysInPlayInsideTheSideLimits) {
    WorldEnemies rig;
    // Right of the view but not beyond W + 2.
    SceneObject& o = rig.bring("EnemyShooter", rig.playerAt() + Vec3(rig.w + 1.5f, 2, 0));
    shots(o).type = 2;
    shots(o).ammo = 0;
    const float before = (o.placement().position() - rig.playerAt()).length();
    rig.stage.runFor(0.5);
    EXPECT_TRUE(o.activeSelf());
    EXPECT_LT((o.placement().position() - rig.playerAt()).length(), before - 0.5f);
}

// Rings fired by a tower: the times at which its shots went, seven at a time.
struct Rings {
    std::vector<double> at;
    int last = -1;
    void watch(const TowerShoot& t, double now) {
        if (last >= 0 && t.ammo < last) {
            EXPECT_EQ(last - t.ammo, 7);
            at.push_back(now);
        }
        last = t.ammo;
    }
};

TEST(Towers, WalkInFireTwoRingsAndComeBackFromThePoolToDoItAgain) {
    WorldEnemies rig(testing::kWorld2);
    const Vec3 outside{0, rig.h + 0.4f, 0};  // above the view, where a spawner puts it
    SceneObject& o = rig.bring("EnemyTower", outside);
    TowerShoot& t = *o.findComponent<TowerShoot>();
    ASSERT_EQ(t.ammo, 14);
    Rings rings;
    Vec3 firedFrom;
    for (int i = 0; i < 12 * 60; ++i) {
        rig.stage.frame();
        rings.watch(t, rig.stage.clock().time());
        if (rings.at.size() == 1 && firedFrom == Vec3()) firedFrom = o.placement().position();
    }
    ASSERT_EQ(rings.at.size(), 2u);
    EXPECT_GT(rings.at[1] - rings.at[0], 2.0);
    EXPECT_LE(rings.at[1] - rings.at[0], 2.0 + rig.stage.clock().step() + 1e-6);
    EXPECT_LE((firedFrom - rig.playerAt()).length(), 2.5f);  // it walked up to the player
    EXPECT_EQ(o.placement().position(), firedFrom);          // and stood for good
    EXPECT_EQ(t.ammo, 0);
    EXPECT_EQ(rig.score().GetLives(), 1);  // each ring's first spike went at the character

    // Twenty seconds after it came, it goes back to the pool; the next tower is this copy.
    rig.stage.runFor(20.5 - 12);
    ASSERT_TRUE(WorldEnemies::pooled(o));
    rig.score().SetLives(3);
    SceneObject& again = rig.bring("EnemyTower", outside);
    ASSERT_EQ(&again, &o);
    Rings second;
    for (int i = 0; i < 8 * 60 && second.at.empty(); ++i) {
        rig.stage.frame();
        second.watch(t, rig.stage.clock().time());
    }
    ASSERT_EQ(second.at.size(), 1u) << "the re-used tower fired nothing";
    EXPECT_LE((o.placement().position() - rig.playerAt()).length(), 2.5f);
    EXPECT_EQ(t.ammo, 7);
}

TEST(Shooters, ASpikeFliesFiveDegreesOffTheAimAtItsTemplatesSpeed) {
    EXPECT_NEAR(ShootPlayerSpike::RotateVector({1, 0}, 90).x, 0, 1e-6f);
    EXPECT_NEAR(ShootPlayerSpike::RotateVector({1, 0}, 90).y, 1, 1e-6f);
    WorldEnemies rig;
    SceneObject& gun = rig.stage.createObject("Gun");
    gun.placement().setPosition(rig.playerAt() + Vec3(-10, 0, 0));
    auto spikePref = rig.stage.engine().templates().find("Spike");
    ShootPlayerSpike::fire(spikePref, gun, 5);
    ASSERT_EQ(rig.inPlay("Spike"), 1);
    ShootPlayerSpike* spike = nullptr;
    rig.stage.engine().forEach<ShootPlayerSpike>([&](ShootPlayerSpike& s) { spike = &s; });
    ASSERT_TRUE(spike);
    EXPECT_EQ(spike->firedBy.get(), &gun);
    EXPECT_EQ(spike->_playerPos, rig.playerAt());
    // Turned along the line from the player to the spike, a quarter turn on.
    EXPECT_NEAR(spike->placement().rotation(), 270, 1e-3f);
    const Vec3 from = spike->placement().position();
    rig.stage.runFor(0.25);
    const Vec3 d = spike->placement().position() - from;
    EXPECT_NEAR(d.length(), spike->moveUnitsPerSecond * 0.25f, 0.02f);
    EXPECT_NEAR(engine::radToDeg(std::atan2(d.y, d.x)), 5, 1e-3f);
    // Five degrees off at ten units passes over the character's head.
    rig.stage.runFor(2);
    EXPECT_EQ(rig.score().GetLives(), 3);
}

}  // namespace
}  // namespace shooters_test
}  // namespace game

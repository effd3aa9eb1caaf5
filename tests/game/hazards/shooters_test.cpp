// The shooters, the tower and the spike on the real world-0 scene, with spikes from the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/sprite_renderer.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/tower_shoot.h"
#include "tests/game/hazards/enemy_rig.h"

namespace game {
namespace shooters_test {
namespace {

using engine::Vec3;
using testing::EnemyRig;

// The offset counts from the player. look() dereferences the renderer it finds without a check, so
// the renderer has to be added here.
MoveWithShootToPlayer& shooter(EnemyRig& rig, int type, int ammo, Vec3 offset) {
    auto& s = rig.enemy<MoveWithShootToPlayer>(offset);
    s.object().addComponent<engine::SpriteRenderer>();
    s.SpikePref = rig.spikePref;
    s.type = type;
    s.ammo = ammo;
    return s;
}

std::string look(const engine::Component& c) {
    return c.findComponent<engine::SpriteRenderer>()->sprite.path();
}

TEST(Shooters, OneFrameReadyToFireDependsOnKindRangeAndTheViewEdge) {
    struct Case {
        const char* what;
        int type, ammo;
        Vec3 offset;  // from the player at (0, -2); the view is ±2.81 × ±5
        int fired;
        std::string look;  // "" when the frame leaves it as it was
    };
    // The edge rows are only 2.4 and 2.6 from the player, so it is their place and not the range
    // that holds their fire: x = 2.4 is 0.41 short of the right edge, and y = -2 - 2.6 = -4.6 is
    // 0.4 above the bottom. By contrast {2, 4.36} is about 4.8 away, too far for type 1 but not
    // for type 3, and {2.2, 4.8} is about 5.28.
    const Case cases[] = {
        {"shooter at 2.4 with 5", 1, 5, {0, 2.4f, 0}, 3, "Enemy/enemy4_0"},
        {"shooter at 2.4 with 6", 1, 6, {0, 2.4f, 0}, 3, "Enemy/enemy330_"},
        {"shooter with its last 2", 1, 2, {0, 2.4f, 0}, 2, "Enemy/enemy4_1"},
        {"shooter at 4.8 is out of range", 1, 5, {2, 4.36f, 0}, 0, ""},
        {"blade at 4.8", 3, 5, {2, 4.36f, 0}, 1, ""},
        {"blade beyond 5", 3, 5, {2.2f, 4.8f, 0}, 0, ""},
        {"rammer", 2, 5, {0, 2, 0}, 1, ""},
        {"four-shot kind", 4, 5, {0, 2, 0}, 3, ""},
        {"unknown kind only fires a last pair", 9, 5, {0, 2, 0}, 0, ""},
        {"near the right edge", 1, 5, {2.4f, 0, 0}, 0, ""},
        {"near the bottom edge", 1, 5, {0, -2.6f, 0}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyRig rig;
        // The clock passes two seconds before the shooter exists, so the one frame run below is
        // the shooter's first and finds it ready to fire.
        rig.stage.runFor(2.1);
        auto& s = shooter(rig, c.type, c.ammo, c.offset);
        const std::string before = look(s);
        const float distBefore = (s.placement().position() - rig.playerAt()).length();
        rig.stage.frame();
        EXPECT_EQ(rig.spikesInPlay(), c.fired);
        // A spike costs one shot: 5 drops to 2 after a volley of three, and a last pair takes 2 to
        // 0.
        EXPECT_EQ(s.ammo, c.ammo - c.fired);
        EXPECT_EQ(look(s), c.look.empty() ? before : c.look);
        const float distAfter = (s.placement().position() - rig.playerAt()).length();
        if (c.fired == 0 && c.type != 9) {
            EXPECT_LT(distAfter, distBefore);  // closing in
        }
    }
}

TEST(Shooters, AShooterFiresThreeBacksOffFiresTwoThenLeavesAndGoesBackToThePool) {
    EnemyRig rig;
    rig.stage.runFor(2.1);
    auto& s = shooter(rig, 1, 5, {0, 2, 0});
    s.Refresh();
    EXPECT_EQ(look(s), "Enemy/enemy3_");
    rig.stage.frame();
    ASSERT_EQ(s.ammo, 2);
    const double firstVolley = rig.stage.clock().time();
    const float near = (s.placement().position() - rig.playerAt()).length();
    rig.stage.runFor(1);
    EXPECT_GT((s.placement().position() - rig.playerAt()).length(), near);  // backing off
    // The last pair is still held back a second after the volley. The loop that follows gives up 6
    // s after the volley, so a shooter that never fires again fails the ammo check instead of
    // hanging the test.
    EXPECT_EQ(s.ammo, 2);
    while (s.ammo > 0 && rig.stage.clock().time() < firstVolley + 6) rig.stage.frame();
    EXPECT_EQ(s.ammo, 0);
    EXPECT_GT(rig.stage.clock().time(), firstVolley + 2);
    EXPECT_EQ(look(s), "Enemy/enemy4_1");
    // The reference stays usable after the give-back, because the pool switches the object off and
    // takes it as a child instead of destroying it.
    engine::SceneObject& o = s.object();
    rig.stage.runFor(3);
    EXPECT_FALSE(o.activeSelf());  // left to the right and was given back
    EXPECT_EQ(o.parent(), &ObjectPool::instance()->object());
    EXPECT_GT(o.placement().position().x, rig.w + 2);

    // Taken again and re-armed: five shots and its first look.
    s.Refresh();
    EXPECT_EQ(s.ammo, 5);
    EXPECT_EQ(look(s), "Enemy/enemy3_");
}

TEST(Shooters, ASpentRammerKeepsChasingAndStaysInPlayInsideTheSideLimits) {
    EnemyRig rig;
    // Right of the view but not beyond W + 2.
    auto& s = shooter(rig, 2, 0, {rig.w + 1.5f, 2, 0});
    // At W + 1.5 the rammer has 0.5 to spare before the side limit. It must then close more than 1
    // unit in half a second, so it has to average over 2 units a second.
    const float before = (s.placement().position() - rig.playerAt()).length();
    rig.stage.runFor(0.5);
    EXPECT_TRUE(s.object().activeSelf());
    EXPECT_LT((s.placement().position() - rig.playerAt()).length(), before - 1);
}

// Fourteen shots make two rings of 7. A ring is seen as a jump in the number of spikes in play,
// which works only while no spike leaves play between the two.
TEST(Shooters, ATowerWithFourteenShotsFiresTwoRingsJustOverTwoSecondsApart) {
    EnemyRig rig;
    rig.stage.runFor(2.1);
    auto& t = rig.enemy<TowerShoot>({0, 2, 0});
    t.SpikePref = rig.spikePref;
    t.ammo = 14;
    const Vec3 at = t.placement().position();
    double rings[2] = {0, 0};
    int spikes = 0, ringsSeen = 0;
    for (int i = 0; i < 6 * 60; ++i) {
        rig.stage.frame();
        const int now = rig.spikesInPlay();
        if (now != spikes) {
            // Guards the array as well as the count: a third change would write past rings[1].
            ASSERT_LT(ringsSeen, 2);
            EXPECT_EQ(now - spikes, 7);
            rings[ringsSeen++] = rig.stage.clock().time();
            spikes = now;
        }
    }
    ASSERT_EQ(ringsSeen, 2);
    EXPECT_GT(rings[1] - rings[0], 2.0);
    // The end of the wait is noticed only at a frame, so up to one step may come on top of the 2
    // s.
    EXPECT_LE(rings[1] - rings[0], 2.0 + rig.stage.clock().step() + 1e-6);
    EXPECT_EQ(t.ammo, 0);
    EXPECT_EQ(t.placement().position(), at);  // in range: it never walked
}

TEST(Shooters, ASpikeFliesFiveDegreesOffTheAimAtTenUnitsASecond) {
    EXPECT_NEAR(ShootPlayerSpike::RotateVector({1, 0}, 90).x, 0, 1e-6f);
    EXPECT_NEAR(ShootPlayerSpike::RotateVector({1, 0}, 90).y, 1, 1e-6f);
    EnemyRig rig;
    // The player is 10 units straight to the right, so the plain aim is 0 degrees and the 5 given
    // to SetAng is the whole heading expected below.
    auto& spike = rig.enemy<ShootPlayerSpike>({-10, 0, 0}, "Spike");
    spike.SetAng(5);
    EXPECT_EQ(spike._playerPos, rig.playerAt());
    // Turned along the line from the player to the spike, a quarter turn on.
    EXPECT_NEAR(spike.placement().rotation(), 270, 1e-3f);
    const Vec3 from = spike.placement().position();
    rig.stage.runFor(0.5);
    const Vec3 d = spike.placement().position() - from;
    EXPECT_NEAR(d.length(), 5, 0.01f);
    EXPECT_NEAR(engine::radToDeg(std::atan2(d.y, d.x)), 5, 1e-3f);
}

}  // namespace
}  // namespace shooters_test
}  // namespace game

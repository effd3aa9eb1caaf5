// Projectiles that fly off once grown and the launchers that send them, on the real world-0
// scene with real bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/hazards/apply_force_on_scale_complete.h"
#include "game/hazards/scale.h"
#include "game/hazards/spawn_projectile_on_scale_complete.h"
#include "game/run/score.h"
#include "tests/game/hazards/launcher_rig.h"

namespace game {
namespace launchers_test {
namespace {

using engine::Vec2;
using engine::Vec3;

// A zero vector makes this 0 times infinity, so both parts come out as NaN. EXPECT_NEAR fails on
// NaN, so a shot that never moved cannot pass a direction check.
Vec2 unit(Vec2 v) {
    return v * (1 / v.length());
}
// The component is dereferenced unchecked, so it must be given an object that carries a
// RigidBody2D itself.
Vec2 velocityOf(engine::SceneObject& o) {
    return o.findComponent<engine::RigidBody2D>()->velocity();
}
float degreesOf(Vec2 d) {  // 0 up, clockwise
    // The arguments are swapped on purpose: atan2(x, y) measures from the y axis and grows
    // clockwise. (1, 0) gives 90, (0, -1) gives 180 and (-1, 0) gives -90, which the next line
    // turns into 270.
    float a = std::atan2(d.x, d.y) * 180 / 3.14159265f;
    // The small margin leaves a rounding error just below zero near 0 instead of throwing it to
    // almost 360.
    return a < -0.01f ? a + 360 : a;
}

TEST(ApplyForceTowardsPlayer, FliesAtWhereThePlayerStoodAndKeepsInStepWithTheGameSpeed) {
    testing::LauncherRig rig;
    // Read before the shot is taken, because the expected aim is worked out from this position and
    // not from where the player is later.
    Vec3 p = rig.player()->placement().position();
    engine::SceneObject& shot = rig.take("Aimed", {2, 3, 0});
    rig.stage.runFor(0.3);
    Score::instance()->timeMultiplier = 1.5f;  // still growing: nothing to relaunch
    rig.stage.runFor(0.1);
    EXPECT_EQ(velocityOf(shot), (Vec2{}));
    // Back to normal speed before the launch, so that the velocity read below is the base for the
    // 1.5 ratio.
    Score::instance()->timeMultiplier = 1;
    rig.stage.runFor(0.3);
    const Vec2 v = velocityOf(shot);
    // Stops here if the shot has not left, since the direction of a zero velocity means nothing.
    ASSERT_GT(v.length(), 0.1f);
    const Vec2 aim = unit(Vec2{p.x - 2, p.y - 3});
    EXPECT_NEAR(unit(v).x, aim.x, 1e-4f);
    EXPECT_NEAR(unit(v).y, aim.y, 1e-4f);

    rig.stage.runFor(0.2);
    EXPECT_NEAR(velocityOf(shot).x, v.x, 1e-4f);  // one push, then it coasts
    Score::instance()->timeMultiplier = 1.5f;
    rig.stage.runFor(0.1);
    // The change of multiplier rescales the velocity of a shot already in flight: an x velocity of
    // 2 at normal speed has to read 3 here, with the direction kept.
    EXPECT_NEAR(velocityOf(shot).x, 1.5f * v.x, 1e-3f);
    EXPECT_NEAR(velocityOf(shot).y, 1.5f * v.y, 1e-3f);
}

TEST(ApplyForceTowardsPlayer, WithThePlayerGoneItStaysWhereItGrew) {
    testing::LauncherRig rig;
    rig.stage.frame();
    // Removed before the shot is taken, so the shot has no player to aim at during its whole
    // growth.
    engine::destroyNow(*rig.player());
    engine::SceneObject& shot = rig.take("Aimed", {2, 3, 0});
    rig.stage.runFor(1);
    // Growth did finish, so the zero velocity below comes from the absent player and not from a
    // launch still to come.
    EXPECT_TRUE(shot.findComponent<Scale>()->_completeActionRaised);
    EXPECT_EQ(velocityOf(shot), (Vec2{}));
    EXPECT_EQ(shot.placement().position(), (Vec3{2, 3, 0}));
    EXPECT_EQ(rig.stage.log().texts(engine::LogLevel::Error), std::vector<std::string>{});
}

// Runs until the launcher is back in the pool, noting each projectile as it comes out.
struct Sent {
    engine::Ref<engine::SceneObject> object;
    // Clock time at the end of the frame in which the projectile was first found active, so it is
    // exact only to one frame.
    double time;
};
// The launcher must be active on entry, otherwise the loop ends at once with nothing sent and
// grownAt at -1. The limit of 600 frames keeps a launcher that never shrinks from hanging the
// test; callers then see it in activeSelf().
std::vector<Sent> runLauncher(testing::LauncherRig& rig, engine::SceneObject& launcher,
                              const char* projectile, double& grownAt) {
    std::vector<Sent> sent;
    std::set<const engine::SceneObject*> seen;
    grownAt = -1;
    for (int i = 0; i < 60 * 10 && launcher.activeSelf(); ++i) {
        rig.stage.frame();
        // The growth is noted before the projectiles are scanned and both use the same clock
        // reading, so a projectile sent in the very frame of completion gets a time equal to
        // grownAt.
        if (grownAt < 0 && launcher.findComponent<Scale>()->_completeActionRaised)
            grownAt = rig.stage.clock().time();
        for (auto& f : engine::findAll<engine::RigidBody2D>()) {
            engine::SceneObject& o = f->object();
            // The insert comes last so that a body still waiting in the pool is not marked as seen
            // before it comes out. Identity is the address, so an object that went back and came
            // out again would be listed once.
            if (o.name() == projectile && o.activeInHierarchy() && seen.insert(&o).second)
                sent.push_back({&o, rig.stage.clock().time()});
        }
    }
    return sent;
}

TEST(SpawnProjectileOnScaleComplete, SendsOneShotADelayAfterGrowingThenShrinksIntoThePool) {
    testing::LauncherRig rig;
    engine::SceneObject& launcher = rig.take("Launcher", {1, 1, 0});
    double grownAt = 0;
    std::vector<Sent> sent = runLauncher(rig, launcher, "Aimed", grownAt);
    ASSERT_EQ(sent.size(), 1u);
    // The allowance of one and a half frames, 0.025 s, covers both times being read only at frame
    // ends.
    EXPECT_NEAR(sent[0].time - grownAt, 0.5, 1.5 / 60);
    engine::SceneObject& shot = *sent[0].object;
    EXPECT_GT(velocityOf(shot).length(), 0.1f);  // grown and launched
    const std::string sprite = shot.findComponent<engine::SpriteRenderer>()->sprite.path();
    EXPECT_TRUE(sprite == "Enemy/blade_" || sprite == "Enemy/Mace") << sprite;
    EXPECT_FALSE(launcher.activeSelf());
    EXPECT_EQ(launcher.parent(), &ObjectPool::instance()->object());
    EXPECT_EQ(launcher.placement().localScale(), (Vec3{}));  // shrunk away
}

TEST(Spawn360Projectiles, SendsARingClockwiseFromARandomSlotOneEveryDelay) {
    // Both counts divide 360 evenly, giving whole steps of 90 and 60 degrees, so the integer
    // division below loses nothing.
    for (int n : {4, 6}) {
        testing::LauncherRig rig;
        engine::SceneObject& ring = rig.take("Ring", {0, 0, 0}, false);
        // Equal ends fix the random count at n. The ring was taken inactive and is switched on
        // only afterwards, so the count is in place before it starts to grow.
        ring.findComponent<Spawn360ProjectilesOnScaleComplete>()->numToSpawnMinMax = {float(n),
                                                                                      float(n)};
        ring.setActive(true);
        double grownAt = 0;
        std::vector<Sent> sent = runLauncher(rig, ring, "Blade", grownAt);
        ASSERT_EQ(sent.size(), std::size_t(n));
        EXPECT_NEAR(sent[0].time, grownAt, 1e-9) << n;  // the first at once
        const int step = 360 / n;
        const float first =
            degreesOf(sent[0].object->findComponent<ApplyForceOnScaleComplete>()->direction);
        // The first slot is random but must lie on a multiple of the step. The nudge of 0.01
        // handles rounding: with a step of 90, 179.999 becomes 180.009 and leaves 0.009, where the
        // bare value would leave 89.999.
        EXPECT_NEAR(std::fmod(first + 0.01f, float(step)), 0.01f, 0.02f) << first;
        for (int i = 0; i < n; ++i) {
            auto& force = *sent[i].object->findComponent<ApplyForceOnScaleComplete>();
            EXPECT_NEAR(force.direction.length(), 1, 1e-5f);
            EXPECT_NEAR(sent[i].time - sent[0].time, 0.5 * i, 1.5 / 60) << n << " #" << i;
            // Going clockwise adds one step per shot and wraps at 360: from a first slot of 270
            // with a step of 90, shot 2 is expected at 450 - 360 = 90.
            const float expected = std::fmod(first + float(step * i), 360.0f);
            EXPECT_NEAR(std::fmod(degreesOf(force.direction), 360.0f), expected, 0.01f)
                << n << " #" << i;
            // Flying where it points.
            const Vec2 v = velocityOf(*sent[i].object);
            EXPECT_NEAR(unit(v).x, force.direction.x, 1e-4f);
            EXPECT_NEAR(unit(v).y, force.direction.y, 1e-4f);
        }
        EXPECT_FALSE(ring.activeSelf());  // shrunk and pooled after the last grew
    }
}

TEST(Spawn360Projectiles, ARingOfNoneSendsNothingAndStays) {
    testing::LauncherRig rig;
    engine::SceneObject& ring = rig.take("Ring", {0, 0, 0}, false);
    // The range stays below one whole projectile, so a fractional draw such as 0.9 must not be
    // rounded up to a shot.
    ring.findComponent<Spawn360ProjectilesOnScaleComplete>()->numToSpawnMinMax = {0, 0.9f};
    ring.setActive(true);
    rig.stage.runFor(3);
    // With no last projectile to wait for, the shrinking is never started, so the ring is still in
    // play long after it has grown.
    EXPECT_TRUE(ring.activeSelf());
    EXPECT_EQ(ObjectPool::instance()->pooledObjects[0].size(), 2u);  // the Blades untouched
}

}  // namespace
}  // namespace launchers_test
}  // namespace game

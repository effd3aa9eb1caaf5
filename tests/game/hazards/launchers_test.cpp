// The shipped launchers and their projectiles, taken from the real scenes' pools, with real
// bodies and real contacts with the player.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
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

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

Vec2 unit(Vec2 v) {
    return v * (1 / v.length());
}
Vec2 velocityOf(SceneObject& o) {
    return o.findComponent<engine::RigidBody2D>()->velocity();
}
float degreesOf(Vec2 d) {  // 0 up, clockwise
    float a = std::atan2(d.x, d.y) * 180 / 3.14159265f;
    return a < -0.01f ? a + 360 : a;
}
bool grown(SceneObject& o) {
    return o.findComponent<Scale>()->_completeActionRaised;
}
std::string spriteOf(SceneObject& o) {
    return o.findComponent<engine::SpriteRenderer>()->sprite.path();
}

TEST(ApplyForceTowardsPlayer, FliesAtWhereThePlayerStoodAndKeepsInStepWithTheGameSpeed) {
    testing::LauncherRig rig;
    const Vec3 p = rig.player()->placement().position();
    SceneObject& shot = rig.take("Projectile", {2, 3, 0});
    rig.stage.runFor(0.3);
    Score::instance()->timeMultiplier = 1.5f;  // still growing: nothing to relaunch
    rig.stage.runFor(0.1);
    EXPECT_EQ(velocityOf(shot), (Vec2{}));
    Score::instance()->timeMultiplier = 1;
    rig.stage.runFor(0.3);
    const Vec2 v = velocityOf(shot);
    ASSERT_GT(v.length(), 0.1f);
    const Vec2 aim = unit(Vec2{p.x - 2, p.y - 3});
    EXPECT_NEAR(unit(v).x, aim.x, 1e-4f);
    EXPECT_NEAR(unit(v).y, aim.y, 1e-4f);

    rig.stage.runFor(0.2);
    EXPECT_NEAR(velocityOf(shot).x, v.x, 1e-4f);  // one push, then it coasts
    Score::instance()->timeMultiplier = 1.5f;
    rig.stage.runFor(0.1);
    EXPECT_NEAR(velocityOf(shot).x, 1.5f * v.x, 1e-3f);
    EXPECT_NEAR(velocityOf(shot).y, 1.5f * v.y, 1e-3f);
}

TEST(ApplyForceTowardsPlayer, WithThePlayerGoneItStaysWhereItGrew) {
    testing::LauncherRig rig;
    engine::destroyNow(*rig.player());
    SceneObject& shot = rig.take("Projectile", {2, 3, 0});
    rig.stage.runFor(1);
    EXPECT_TRUE(grown(shot));
    EXPECT_EQ(velocityOf(shot), (Vec2{}));
    EXPECT_EQ(shot.placement().position(), (Vec3{2, 3, 0}));
}

// A copy given back mid-flight and taken again once the player has died must not go on along
// its earlier flight when the game speed changes.
TEST(ApplyForceTowardsPlayer, AReusedShotWithThePlayerGoneStartsAsItsTemplateDoes) {
    testing::LauncherRig rig;
    SceneObject& shot = rig.take("Projectile", {2, 3, 0});
    rig.stage.runFor(0.7);
    ASSERT_GT(velocityOf(shot).length(), 0.1f);  // on its way to the player
    rig.giveBack(shot);
    engine::destroyNow(*rig.player());

    SceneObject& again = rig.take("Projectile", {-1, 2, 0});
    ASSERT_EQ(&again, &shot);
    rig.stage.runFor(0.7);
    ASSERT_TRUE(grown(again));
    Score::instance()->timeMultiplier = 1.5f;
    rig.stage.runFor(0.3);
    EXPECT_EQ(velocityOf(again), (Vec2{}));
    EXPECT_EQ(again.placement().position(), (Vec3{-1, 2, 0}));
}

// One frame of a launcher's run: what the frame's first draw of the shared generator was (the
// launcher's sprite draw when a projectile came out in it) and whether a sound started.
struct Frame {
    engine::Random before;
    bool soundStarted;
};
Frame step(testing::LauncherRig& rig) {
    Frame f{rig.stage.engine().random(), false};
    const int voices = rig.voices();
    rig.stage.frame();
    f.soundStarted = rig.voices() > voices;
    return f;
}

TEST(SpawnProjectileOnScaleComplete,
     SendsItsShotADelayAfterGrowingAndTheShotCostsTheStillPlayerALife) {
    std::set<std::string> sprites;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        testing::LauncherRig rig(testing::kWorld0, seed);
        const int lives = Score::instance()->GetLives();
        const Vec3 p = rig.player()->placement().position();
        SceneObject& launcher = rig.take("Launcher", {p.x + 1.5f, p.y + 2.5f, 0});
        engine::Ref<SceneObject> shot;
        double launcherGrown = -1, shotOut = -1, shotGrown = -1;
        std::vector<double> sounds;  // before the hit, whose own sounds follow
        for (int i = 0; i < 60 * 6 && Score::instance()->GetLives() == lives; ++i) {
            Frame f = step(rig);
            const double now = rig.stage.clock().time();
            if (launcherGrown < 0 && grown(launcher)) launcherGrown = now;
            if (f.soundStarted && Score::instance()->GetLives() == lives) sounds.push_back(now);
            if (!shot)
                for (auto& force : engine::findAll<ApplyForceTowardsPlayerOnScaleComplete>())
                    if (force->object().activeInHierarchy()) {
                        shot = &force->object();
                        shotOut = now;
                        // A draw of 1 turns the blade into a mace.
                        EXPECT_EQ(spriteOf(*shot),
                                  f.before.rangeInt(0, 1) == 1 ? "Enemy/Mace" : "Enemy/blade_");
                        sprites.insert(spriteOf(*shot));
                    }
            if (shot && shotGrown < 0 && grown(*shot)) shotGrown = now;
        }
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->name(), "Projectile");
        EXPECT_NEAR(shotOut - launcherGrown, 0.5, 1.5 / 60);
        // The launch sound, once, as the grown shot is sent off.
        ASSERT_GT(shotGrown, 0);
        EXPECT_EQ(sounds, std::vector<double>{shotGrown});

        // The shot reached the player: a life, and the shot is spent.
        EXPECT_EQ(Score::instance()->GetLives(), lives - 1);
        EXPECT_TRUE(rig.pooled(*shot));
        rig.stage.runFor(1);
        EXPECT_TRUE(rig.pooled(launcher));
        EXPECT_EQ(launcher.placement().localScale(), (Vec3{}));  // shrunk away
    }
    EXPECT_EQ(sprites, (std::set<std::string>{"Enemy/Mace", "Enemy/blade_"}));
}

TEST(Spawn360Projectiles, SendsARingClockwiseFromARandomSlotOneEveryDelayEachWithItsSound) {
    std::set<std::string> sprites;
    for (int n : {4, 6}) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(::testing::Message() << n << " seed " << seed);
            testing::LauncherRig rig(testing::kWorld2, seed);
            rig.player()->setActive(false);  // nothing in the ring's way
            SceneObject& ring = rig.take("Launcher360", {0.5f, 1, 0}, false);
            ring.findComponent<Spawn360ProjectilesOnScaleComplete>()->numToSpawnMinMax = {float(n),
                                                                                          float(n)};
            ring.setActive(true);

            // Copies come back to the pool out of view and serve again within the ring, so a
            // projectile comes out when a copy turns active.
            struct Sent {
                engine::Ref<SceneObject> object;
                double time;
                Vec2 direction, flight;
            };
            std::vector<Sent> sent;
            // Active copies last frame: their entry and whether they had grown.
            std::map<const SceneObject*, std::pair<std::size_t, bool>> flying;
            std::vector<double> sounds;
            double grownAt = -1;
            int firstSlot = -1;
            for (int i = 0; i < 60 * 10 && ring.activeSelf(); ++i) {
                Frame f = step(rig);
                const double now = rig.stage.clock().time();
                if (grownAt < 0 && grown(ring)) grownAt = now;
                if (f.soundStarted) sounds.push_back(now);
                std::map<const SceneObject*, std::pair<std::size_t, bool>> active;
                for (auto& force : engine::findAll<ApplyForceOnScaleComplete>()) {
                    SceneObject& o = force->object();
                    if (!o.activeInHierarchy()) continue;
                    auto was = flying.find(&o);
                    // New, or given back and sent again since (growing afresh).
                    if (was == flying.end() || (was->second.second && !grown(o))) {
                        ASSERT_EQ(o.name(), "RingProjectile");
                        // A draw of 1 turns the mace into a blade; the first also draws its slot.
                        EXPECT_EQ(spriteOf(o),
                                  f.before.rangeInt(0, 1) == 1 ? "Enemy/blade_" : "Enemy/Mace");
                        if (sent.empty()) firstSlot = f.before.rangeInt(0, n);
                        sprites.insert(spriteOf(o));
                        active[&o] = {sent.size(), false};
                        sent.push_back({&o, now, force->direction, {}});
                    } else {
                        active[&o] = was->second;
                    }
                    active[&o].second = grown(o);
                    Sent& s = sent[active[&o].first];
                    if (s.flight.length() == 0 && velocityOf(o).length() > 0)
                        s.flight = unit(velocityOf(o));
                }
                flying = std::move(active);
            }
            ASSERT_EQ(sent.size(), std::size_t(n));
            EXPECT_NEAR(sent[0].time, grownAt, 1e-9);  // the first at once
            std::vector<double> out;
            const int step = 360 / n;
            for (int i = 0; i < n; ++i) {
                out.push_back(sent[i].time);
                EXPECT_NEAR(sent[i].time - sent[0].time, 0.5 * i, 1.5 / 60) << i;
                const Vec2 d = sent[i].direction;
                EXPECT_NEAR(d.length(), 1, 1e-5f);
                const float expected = float((step * (firstSlot + i)) % 360);
                EXPECT_NEAR(std::fmod(degreesOf(d), 360.0f), expected, 0.01f) << i;
                // Flying where it points.
                EXPECT_NEAR(sent[i].flight.x, d.x, 1e-4f) << i;
                EXPECT_NEAR(sent[i].flight.y, d.y, 1e-4f) << i;
            }
            EXPECT_EQ(sounds, out);         // one sound as each comes out
            EXPECT_TRUE(rig.pooled(ring));  // shrunk and pooled once the last had grown
            EXPECT_EQ(ring.placement().localScale(), (Vec3{}));
        }
    }
    EXPECT_EQ(sprites, (std::set<std::string>{"Enemy/Mace", "Enemy/blade_"}));
}

TEST(Spawn360Projectiles, ARingOfNoneSendsNothingAndStays) {
    testing::LauncherRig rig(testing::kWorld2);
    SceneObject& ring = rig.take("Launcher360", {0, 0, 0}, false);
    ring.findComponent<Spawn360ProjectilesOnScaleComplete>()->numToSpawnMinMax = {0, 0.9f};
    ring.setActive(true);
    rig.stage.runFor(3);
    EXPECT_TRUE(grown(ring));
    EXPECT_TRUE(ring.activeSelf());
    EXPECT_TRUE(engine::findAll<ApplyForceOnScaleComplete>().empty());  // none was even made
}

}  // namespace
}  // namespace launchers_test
}  // namespace game

// Play allocates nothing with many objects: 200 live ones as the spawners make them (a sprite,
// a trigger collider, a rigid body and the game's bounds check) and 200 in the pool, ten going
// back and ten coming out every frame, with the autoplay bot looking them up as hazards and a
// listener on every bounds check.
#include <gtest/gtest.h>

#include <vector>

#include "app/autopilot.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/core/bounds_check.h"
#include "tests/game/core/view_rig.h"
#include "tests/support/frame_allocations.h"

namespace game {
namespace pool_probe_allocations_test {
namespace {

constexpr int kLive = 200;
constexpr int kPooled = 200;
constexpr int kTurnover = 10;  // objects in and out per frame
constexpr int kWarmUpFrames = 120;
constexpr int kFrames = 600;

// Counts its object's comings into view and goings out of it.
class SeesBounds : public engine::Component {
public:
    int events = 0;

protected:
    void onCreate() override {
        auto bounds = findComponent<BoundsCheck>();
        listen(bounds->onEnterBounds, &SeesBounds::seen);
        listen(bounds->onLeftBounds, &SeesBounds::seen);
    }

private:
    void seen() { ++events; }
};

TEST(PoolProbeAllocations, TwoHundredLiveAndTwoHundredPooledAllocateNothingPerFrame) {
    testing::ViewRig rig;
    rig.stage.engine().addSystem<app::Autopilot>();
    rig.stage.createObject("Player").setTag("Player");
    std::vector<SeesBounds*> listeners;
    // A ring: the live ones are the kLive after `first`, the pooled ones the rest.
    std::vector<engine::SceneObject*> ring;
    for (int i = 0; i < kLive + kPooled; ++i) {
        engine::SpriteRenderer& sprite =
            rig.spriteObject("Enemy", {0.4f + 0.01f * float(i % 80), 0.5f});
        engine::SceneObject& o = sprite.object();
        o.placement().setPosition({float(i % 20) * 0.28f - 2.7f, float(i / 20 % 20) * 0.5f - 4.9f});
        o.placement().setRotation(float(i * 37 % 360));
        o.addComponent<engine::BoxCollider2D>().isTrigger = true;
        auto& body = o.addComponent<engine::RigidBody2D>();
        body.setVelocity({i % 2 ? 0.3f : -0.3f, i % 3 ? -0.2f : 0.2f});
        o.addComponent<BoundsCheck>();
        o.setTag("EnemiesTag");
        listeners.push_back(&o.addComponent<SeesBounds>());
        if (i >= kLive) o.setActive(false);
        ring.push_back(&o);
    }

    const std::size_t total = ring.size();
    std::size_t first = 0;
    redrun_testing::FrameAllocations frames(kWarmUpFrames);
    for (int i = 0; i < kFrames; ++i)
        frames.frame(i, [&] {
            for (int k = 0; k < kTurnover; ++k) {
                ring[first]->setActive(false);
                ring[(first + kLive) % total]->setActive(true);
                first = (first + 1) % total;
            }
            rig.stage.frame();
        });

    EXPECT_TRUE(frames.none()) << frames.report();
    // What was counted happened: events were raised to the listeners and the bot's finger is
    // down, steering away from the hazards it looked up.
    int events = 0;
    for (SeesBounds* l : listeners) events += l->events;
    EXPECT_GT(events, kLive);
    EXPECT_EQ(rig.stage.input().touchCount(), 1);
    EXPECT_EQ(rig.stage.engine().findAll<BoundsCheck>().size(), std::size_t(kLive));
    EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace pool_probe_allocations_test
}  // namespace game

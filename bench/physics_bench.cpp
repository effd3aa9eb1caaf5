// One physics step over a scene shaped like a run: obstacles that follow their placement and
// are moved by code each frame, trigger pickups, and dynamic bodies, with contacts reported;
// and pooling, as the spawners do it: objects with colliders sent back to their pool and
// taken out again between steps. Each reports the heap allocations of one iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "tests/support/allocation_count.h"

namespace {

// Allocations per iteration over the timed loop.
class AllocationCount {
public:
    explicit AllocationCount(benchmark::State& state) : state_(state) {}
    ~AllocationCount() {
        state_.counters["allocs/iter"] =
            static_cast<double>(during_.allocations()) /
            static_cast<double>(std::max<benchmark::IterationCount>(state_.iterations(), 1));
    }

private:
    benchmark::State& state_;
    redrun_testing::AllocationsDuring during_;
};

class Hits : public engine::Component {
public:
    int count = 0;

protected:
    void onContact(engine::Collider2D&) override { ++count; }
};

// Scrolls its object down and wraps it to the top, as the obstacle spawners do.
class Scroll : public engine::Component {
protected:
    void onFrame() override {
        auto p = placement().position();
        p.y = p.y < -10 ? 10 : p.y - 0.05f;
        placement().setPosition(p);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    engine::Engine engine;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        float x = static_cast<float>(i % 10) - 5;
        float y = static_cast<float>(i / 10 % 20) - 10;
        auto& obstacle = engine.createObject("obstacle");
        obstacle.placement().setPosition({x, y});
        obstacle.addComponent<engine::BoxCollider2D>().size = {0.6f, 0.6f};
        obstacle.addComponent<Scroll>();
        auto& pickup = engine.createObject("pickup");
        pickup.placement().setPosition({x + 0.5f, y});
        pickup.addComponent<engine::CircleCollider2D>().isTrigger = true;
        pickup.addComponent<Hits>();
        pickup.addComponent<Scroll>();
        auto& body = engine.createObject("body");
        body.placement().setPosition({x + 0.25f, y + 0.5f});
        body.addComponent<engine::CircleCollider2D>().radius = 0.2f;
        body.addComponent<engine::RigidBody2D>().setVelocity({0.5f, -0.5f});
    }
    auto& world = engine.system<engine::PhysicsWorld>();
    engine.frame(engine::kPhysicsStep);  // the first step finds the contacts
    {
        AllocationCount count(state);
        for (auto _ : state) engine.frame(engine::kPhysicsStep);
    }
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
    state.counters["contacts/step"] = static_cast<double>(world.contactsThisFrame());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(world.bodyCount()));
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100);

// N pooled objects, each with a trigger circle (every other one with a rigid body too), beside
// a player that touches some of them: each iteration sends all N back to the pool, takes them
// out again and runs one physics step.
void BM_PoolTrip(benchmark::State& state) {
    engine::Engine engine;
    const auto n = static_cast<int>(state.range(0));
    auto& player = engine.createObject("player");
    player.addComponent<engine::CircleCollider2D>().radius = 2;
    player.addComponent<engine::RigidBody2D>();
    player.addComponent<Hits>();
    std::vector<engine::SceneObject*> pooled;
    for (int i = 0; i < n; ++i) {
        auto& o = engine.createObject("enemy");
        o.placement().setPosition({static_cast<float>(i % 10) - 5, static_cast<float>(i / 10)});
        o.addComponent<engine::CircleCollider2D>().isTrigger = true;
        if (i % 2 == 0) o.addComponent<engine::RigidBody2D>().setVelocity({0, -0.1f});
        o.addComponent<Hits>();
        pooled.push_back(&o);
    }
    auto& world = engine.system<engine::PhysicsWorld>();
    engine.frame(engine::kPhysicsStep);
    {
        AllocationCount count(state);
        for (auto _ : state) {
            for (auto* o : pooled) o->setActive(false);
            for (auto* o : pooled) o->setActive(true);
            engine.frame(engine::kPhysicsStep);
        }
    }
    state.counters["bodies made"] = static_cast<double>(world.bodiesMade());
    state.counters["contacts/step"] = static_cast<double>(world.contactsThisFrame());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PoolTrip)->Arg(10)->Arg(100);

}  // namespace

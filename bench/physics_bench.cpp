// One physics step over a scene shaped like a run: obstacles that follow their placement and
// are moved by code each frame, trigger pickups, and dynamic bodies, with contacts reported.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

namespace {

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
    for (auto _ : state) engine.frame(engine::kPhysicsStep);
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
    state.counters["contacts/step"] = static_cast<double>(world.contactsThisFrame());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(world.bodyCount()));
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100);

}  // namespace

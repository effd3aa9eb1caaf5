// 150 bodies pushed by a force every frame towards a point that circles the middle, and 50
// triggers they run through, with every trigger contact delivered: through the engine
// (RigidBody2D.addForce from a component, CircleCollider2D triggers, onContact), and as a raw
// Box2D world holding the same bodies, stepped the same 0.02 s steps, its contacts read.
// Both give Box2D the same bodies: the engine makes every collider a dynamic body, so the
// triggers are heavy dynamic sensors on both sides.
#include <box2d/box2d.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/probes/probe.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

namespace probe {
namespace {

// Runs one simulation twice, from the same start positions, sizes and forces. PhysicsEngine
// spreads the work over components: Pull pushes each body during the engine's frame, and Hits
// counts the contacts delivered to each trigger. PhysicsBox2d does it by hand in a fixed order:
// apply the forces, step the world, then walk its contact list. Both add up their counts in
// summary(), so a run can be checked for equal work as well as timed.
constexpr int kBodies = 150;
constexpr int kTriggers = 50;
constexpr float kBodyRadius = 0.15f;
constexpr float kTriggerRadius = 0.3f;
constexpr float kDamping = 1.0f;
constexpr float kPull = 3.0f;
constexpr float kFollowerMass = 1e6f;  // what the engine gives a body that follows its placement

// Fifteen columns 0.4 apart and ten rows 0.6 apart: body 17 is column 2, row 1, at (-2.2, -2.4).
b2Vec2 bodyStart(int i) {
    return {-3.0f + float(i % 15) * 0.4f, -3.0f + float(i / 15) * 0.6f};
}
// Ten columns and five rows; the last trigger, 49, stands at (3.6, 1.6).
b2Vec2 triggerStart(int i) {
    return {-3.6f + float(i % 10) * 0.8f, -2.0f + float(i / 10) * 0.9f};
}
// The point every body is pulled towards in frame `frame`.
b2Vec2 target(std::uint64_t frame) {
    // 0.02 radians a frame, so the point goes round its circle of radius 2 in about 314 frames.
    float a = float(frame) * 0.02f;
    return {2.0f * std::cos(a), 2.0f * std::sin(a)};
}

class Pull : public engine::Component {
public:
    // Must be set before the first frame: onFrame uses it unchecked.
    engine::RigidBody2D* body = nullptr;

protected:
    void onFrame() override {
        b2Vec2 t = target(engine::clock().frame());
        engine::Vec2 p = placement().position().xy();
        // The force grows with distance, like a spring: 2 units away it is 6.
        body->addForce(engine::Vec2{t.x - p.x, t.y - p.y} * kPull);
    }
};

class Hits : public engine::Component {
public:
    long long count = 0;

protected:
    void onContact(engine::Collider2D&) override { ++count; }
};

class PhysicsEngine : public Workload {
public:
    PhysicsEngine() {
        engine_.system<engine::Mixer>().setHeadlessCapture(false);
        for (int i = 0; i < kBodies; ++i) {
            auto& o = engine_.createObject("body");
            b2Vec2 p = bodyStart(i);
            o.placement().setPosition({p.x, p.y, 0});
            o.addComponent<engine::CircleCollider2D>().radius = kBodyRadius;
            auto& rigid = o.addComponent<engine::RigidBody2D>();
            rigid.linearDamping = kDamping;
            o.addComponent<Pull>().body = &rigid;
        }
        for (int i = 0; i < kTriggers; ++i) {
            auto& o = engine_.createObject("trigger");
            b2Vec2 p = triggerStart(i);
            o.placement().setPosition({p.x, p.y, 0});
            auto& c = o.addComponent<engine::CircleCollider2D>();
            c.radius = kTriggerRadius;
            c.isTrigger = true;
            hits_.push_back(&o.addComponent<Hits>());
        }
    }
    // The frame lasts exactly one physics step, to match the single Step of the raw side.
    void frame() override { engine_.frame(engine::kPhysicsStep); }
    std::string summary() const override {
        long long hits = 0;
        for (const Hits* h : hits_) hits += h->count;
        return "\"trigger hits\": " + std::to_string(hits) + ", \"bodies\": " +
               std::to_string(engine_.system<engine::PhysicsWorld>().bodyCount());
    }

private:
    // Mutable because the const summary() has to ask it for its PhysicsWorld.
    mutable engine::Engine engine_;
    std::vector<Hits*> hits_;
};

class PhysicsBox2d : public Workload {
public:
    PhysicsBox2d() : world_(b2Vec2(0, 0)) {
        // Sleeping bodies would drop out of the solver and make this side cheaper.
        world_.SetAllowSleeping(false);
        for (int i = 0; i < kBodies; ++i) bodies_.push_back(make(bodyStart(i), kBodyRadius, false));
        // make() numbers a trigger by the size of triggers_ before this push, so they get 0 to 49
        // in order.
        for (int i = 0; i < kTriggers; ++i)
            triggers_.push_back(make(triggerStart(i), kTriggerRadius, true));
        hits_.assign(kTriggers, 0);
    }
    void frame() override {
        ++frame_;
        b2Vec2 t = target(frame_);
        for (b2Body* b : bodies_) {
            b2Vec2 p = b->GetPosition();
            // With a mass of 1 the force is also the acceleration.
            b->ApplyForceToCenter(kPull * (t - p), true);
        }
        // Step clears the forces once it has used them, which is why they are applied again each
        // frame.
        world_.Step(engine::kPhysicsStep, 8, 3);
        for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
            // The list also holds pairs whose bounding boxes overlap while the circles do not
            // touch.
            if (!c->IsTouching()) continue;
            b2Fixture* a = c->GetFixtureA();
            b2Fixture* b = c->GetFixtureB();
            // The trigger can be either fixture, so both are tested.
            if (a->IsSensor()) ++hits_[a->GetUserData().pointer];
            if (b->IsSensor()) ++hits_[b->GetUserData().pointer];
        }
    }
    std::string summary() const override {
        long long hits = 0;
        for (long long h : hits_) hits += h;
        return "\"trigger hits\": " + std::to_string(hits) +
               ", \"bodies\": " + std::to_string(world_.GetBodyCount());
    }

private:
    b2Body* make(b2Vec2 at, float radius, bool trigger) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = at;
        def.allowSleep = false;
        def.gravityScale = 0;
        def.linearDamping = trigger ? 0 : kDamping;
        def.angularDamping = 0.05f;
        b2Body* body = world_.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = radius;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.isSensor = trigger;
        fixture.density = 0;
        // The trigger's index into hits_. The 0 of a plain body is never read, as frame() looks
        // only at sensors.
        fixture.userData.pointer = trigger ? triggers_.size() : 0;
        body->CreateFixture(&fixture);
        b2MassData unit;
        // Used only for its ratio of inertia to mass, which depends on the radius and not on the
        // density.
        circle.ComputeMass(&unit, 1.0f);
        b2MassData mass;
        mass.mass = trigger ? kFollowerMass : 1.0f;
        mass.center.SetZero();
        // Scales the circle's inertia to the chosen mass: 0.5 * 0.15 * 0.15 * 1 = 0.01125 for a
        // body, 45000 for a trigger.
        mass.I = unit.I * mass.mass / unit.mass;
        body->SetMassData(&mass);
        return body;
    }

    // Owns every body; the pointers below are borrowed from it.
    b2World world_;
    std::vector<b2Body*> bodies_;
    std::vector<b2Body*> triggers_;
    std::vector<long long> hits_;
    std::uint64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<Workload> makePhysicsEngine() {
    return std::make_unique<PhysicsEngine>();
}
std::unique_ptr<Workload> makePhysicsBox2d() {
    return std::make_unique<PhysicsBox2d>();
}

}  // namespace probe

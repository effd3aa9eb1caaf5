#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigid_body_2d.h"

namespace engine {
namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A body that follows its placement stands like a wall against the simulated ones.
constexpr float kFollowerMass = 1e6f;
constexpr float kSmallestMass = 1e-4f;
// Frame steps are floats: three frames of 1/60 s must still hold two whole physics steps.
constexpr double kStepTolerance = 1e-6;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}

template <class T>
T* userPointer(b2Fixture* f) {
    return reinterpret_cast<T*>(f->GetUserData().pointer);
}
template <class T>
T* userPointer(b2Body* b) {
    return reinterpret_cast<T*>(b->GetUserData().pointer);
}

std::size_t indexOnObject(const Collider2D& c) {
    const auto& list = c.object().components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) return i;
    return list.size();
}

// A collider that can still take part in a contact delivery.
bool isLive(const Ref<Collider2D>& r) {
    const Collider2D* c = r.get();
    return c && c->isActiveAndEnabled() && !c->object().isDestroyed();
}
}  // namespace

struct PhysicsWorld::Part {
    Collider2D* collider = nullptr;
    b2Fixture* fixture = nullptr;  // none while the shape is scaled to nothing
    ColliderShape shape;
    bool trigger = false;
};

struct PhysicsWorld::Body {
    std::uint64_t id = 0;
    SceneObject* object = nullptr;
    b2Body* body = nullptr;
    RigidBody2D* rigid = nullptr;  // the object's live rigid body, if any
    bool simulated = false;        // moved by Box2D: a rigid body that is not kinematic
    bool frozen = false;           // Box2D's fixed rotation is on
    bool massDirty = true;
    float appliedMass = 0;
    std::vector<Part> parts;
    // The placement as the last step left it (anything else is a move by game code), and the
    // body's transform at that time (so an unmoved body does not rewrite its placement).
    Vec2 writtenPosition;
    float writtenRotation = 0;
    b2Vec2 syncedPosition{0, 0};
    float syncedAngle = 0;
};

struct PhysicsWorld::Pair {
    Ref<Collider2D> a, b;
    std::uint64_t idA = 0, idB = 0;
    std::size_t indexA = 0, indexB = 0;
    auto key() const { return std::tie(idA, idB, indexA, indexB); }
};

class PhysicsWorld::Filter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Body* a = userPointer<Body>(fa->GetBody());
        Body* b = userPointer<Body>(fb->GetBody());
        // An object and its descendants are one thing: the player never touches its own
        // key sensor, a child collider never shoves its own parent.
        if (a->object->isChildOf(*b->object) || b->object->isChildOf(*a->object)) return false;
        // Triggers always make a contact: that is how their overlaps are found.
        if (fa->IsSensor() || fb->IsSensor()) return true;
        return a->simulated || b->simulated;
    }
};

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine),
      filter_(std::make_unique<Filter>()),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    world_->SetContactFilter(filter_.get());
    // Followers are put in place with SetTransform, which wakes nothing, and Box2D does not
    // update the contacts between sleeping bodies: nothing sleeps.
    world_->SetAllowSleeping(false);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [id, b] : bodies_) {
        if (b->rigid) b->rigid->body_ = nullptr;
    }
}

// --- Frames and steps ---

void PhysicsWorld::physicsStep(Engine& engine) {
    stepsThisFrame_ = 0;
    contactsThisFrame_ = 0;
    accumulator_ += engine.clock().step();
    while (accumulator_ + kStepTolerance >= kPhysicsStep) {
        if (stepsThisFrame_ == kMaxStepsPerFrame) {
            accumulator_ = 0;
            break;
        }
        accumulator_ -= kPhysicsStep;
        step();
    }
    accumulator_ = std::max(accumulator_, 0.0);
}

void PhysicsWorld::step() {
    for (auto& [id, b] : bodies_) prepare(*b);
    world_->Step(kPhysicsStep, kVelocityIterations, kPositionIterations);
    ++stepCount_;
    ++stepsThisFrame_;
    for (auto& [id, b] : bodies_) writeBack(*b);
    recordContacts();
    deliverContacts();
}

void PhysicsWorld::prepare(Body& b) {
    const Placement& placement = b.object->placement();
    Vec3 scale = placement.worldScale();
    for (Part& part : b.parts) {
        ColliderShape shape = part.collider->shape(scale);
        if (shape != part.shape || part.collider->isTrigger != part.trigger) buildFixture(b, part);
    }
    applyMode(b);

    Vec2 position = placement.position().xy();
    float rotation = placement.rotation();
    if (!b.simulated) {
        b2Vec2 target = toB2(position);
        float angle = degToRad(rotation);
        if (b.body->GetPosition() != target || b.body->GetAngle() != angle)
            b.body->SetTransform(target, angle);
        b.body->SetLinearVelocity(b2Vec2_zero);
        b.body->SetAngularVelocity(0);
        return;
    }
    if (position != b.writtenPosition || rotation != b.writtenRotation) {
        b.body->SetTransform(toB2(position), degToRad(rotation));
        b.writtenPosition = position;
        b.writtenRotation = rotation;
    }
    b.syncedPosition = b.body->GetPosition();
    b.syncedAngle = b.body->GetAngle();
    RigidBody2D& rigid = *b.rigid;
    b.body->SetLinearDamping(rigid.linearDamping);
    b.body->SetAngularDamping(rigid.angularDamping);
    b.body->SetGravityScale(rigid.gravityScale);
    if (b.frozen) b.body->SetAngularVelocity(0);
    if (rigid.force_ != Vec2{}) {
        b.body->ApplyForceToCenter(toB2(rigid.force_), true);
        rigid.force_ = {};
    }
}

void PhysicsWorld::writeBack(Body& b) {
    if (!b.simulated) return;
    Placement& placement = b.object->placement();
    b2Vec2 p = b.body->GetPosition();
    if (p != b.syncedPosition) placement.setPosition({p.x, p.y, placement.position().z});
    if (b.body->GetAngle() != b.syncedAngle) placement.setRotation(radToDeg(b.body->GetAngle()));
    b.writtenPosition = placement.position().xy();
    b.writtenRotation = placement.rotation();
}

// --- Contacts ---

void PhysicsWorld::recordContacts() {
    pairs_.clear();
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) continue;
        Collider2D* a = userPointer<Collider2D>(fa);
        Collider2D* b = userPointer<Collider2D>(fb);
        Pair pair{a,
                  b,
                  a->object().instanceId(),
                  b->object().instanceId(),
                  indexOnObject(*a),
                  indexOnObject(*b)};
        if (std::tie(pair.idB, pair.indexB) < std::tie(pair.idA, pair.indexA)) {
            std::swap(pair.a, pair.b);
            std::swap(pair.idA, pair.idB);
            std::swap(pair.indexA, pair.indexB);
        }
        pairs_.push_back(std::move(pair));
    }
    std::sort(pairs_.begin(), pairs_.end(),
              [](const Pair& x, const Pair& y) { return x.key() < y.key(); });
}

void PhysicsWorld::deliverContacts() {
    std::vector<Pair> pairs;
    pairs.swap(pairs_);
    // A pair once started reaches both sides, so that whether an enemy that pools itself on
    // touching the player is heard by the player does not depend on which was made first.
    auto deliver = [this](Collider2D& self, Collider2D& other) {
        std::vector<Ref<Component>> targets;
        for (const auto& c : self.object().components()) targets.emplace_back(c.get());
        for (const auto& target : targets) {
            Component* c = target.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            engine_.callHook(*c, "onContact", [c, &other] { Collider2D::sendContact(*c, other); });
        }
    };
    // Objects destroyed by a handler are freed at the end of the frame, so both colliders
    // stay in memory for the rest of their pair.
    for (const Pair& pair : pairs) {
        if (!isLive(pair.a) || !isLive(pair.b)) continue;
        ++contactsThisFrame_;
        Collider2D& a = *pair.a;
        Collider2D& b = *pair.b;
        deliver(a, b);
        deliver(b, a);
    }
}

// --- Bodies ---

PhysicsWorld::Body* PhysicsWorld::findBody(const SceneObject& object) {
    auto it = bodies_.find(object.instanceId());
    return it == bodies_.end() ? nullptr : it->second.get();
}

PhysicsWorld::Body& PhysicsWorld::bodyFor(SceneObject& object) {
    if (Body* b = findBody(object)) return *b;
    ENGINE_ASSERT(!world_->IsLocked(), "physics body made inside a Box2D step");
    auto owned = std::make_unique<Body>();
    Body& b = *owned;
    b.id = object.instanceId();
    b.object = &object;
    const Placement& placement = object.placement();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = toB2(placement.position().xy());
    def.angle = degToRad(placement.rotation());
    def.allowSleep = false;
    def.gravityScale = 0;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&b);
    b.body = world_->CreateBody(&def);
    ++bodiesMade_;
    b.writtenPosition = placement.position().xy();
    b.writtenRotation = placement.rotation();
    bodies_.emplace(b.id, std::move(owned));
    return b;
}

void PhysicsWorld::destroyBody(Body& b) {
    ENGINE_ASSERT(!world_->IsLocked(), "physics body destroyed inside a Box2D step");
    detachRigid(b);
    world_->DestroyBody(b.body);
    bodies_.erase(b.id);
}

void PhysicsWorld::detachRigid(Body& b) {
    RigidBody2D* rigid = b.rigid;
    if (!rigid || !rigid->body_) return;
    b2Vec2 v = b.body->GetLinearVelocity();
    rigid->velocity_ = {v.x, v.y};
    rigid->angularVelocity_ = radToDeg(b.body->GetAngularVelocity());
    rigid->body_ = nullptr;
}

void PhysicsWorld::buildFixture(Body& b, Part& part) {
    if (part.fixture) {
        b.body->DestroyFixture(part.fixture);
        part.fixture = nullptr;
    }
    part.shape = part.collider->shape(b.object->placement().worldScale());
    part.trigger = part.collider->isTrigger;
    b.massDirty = true;

    b2FixtureDef def;
    def.isSensor = part.trigger;
    def.density = 0;  // the mass is set for the whole body in applyMass
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(part.collider);
    b2CircleShape circle;
    b2PolygonShape box;
    switch (part.shape.kind) {
        case ColliderShape::Kind::None:
            return;
        case ColliderShape::Kind::Circle:
            circle.m_p = toB2(part.shape.center);
            circle.m_radius = part.shape.radius;
            def.shape = &circle;
            break;
        case ColliderShape::Kind::Box:
            box.SetAsBox(part.shape.halfSize.x, part.shape.halfSize.y, toB2(part.shape.center), 0);
            def.shape = &box;
            break;
    }
    part.fixture = b.body->CreateFixture(&def);
}

void PhysicsWorld::applyMode(Body& b) {
    bool simulated = b.rigid && !b.rigid->isKinematic;
    if (simulated != b.simulated) {
        if (!simulated) detachRigid(b);
        b.simulated = simulated;
        b.massDirty = true;
        for (Part& part : b.parts)
            if (part.fixture) part.fixture->Refilter();
        if (simulated) {
            const Placement& placement = b.object->placement();
            b.body->SetTransform(toB2(placement.position().xy()), degToRad(placement.rotation()));
            b.writtenPosition = placement.position().xy();
            b.writtenRotation = placement.rotation();
            b.body->SetLinearVelocity(toB2(b.rigid->velocity_));
            b.body->SetAngularVelocity(degToRad(b.rigid->angularVelocity_));
            b.rigid->body_ = b.body;
        } else {
            b.body->SetLinearVelocity(b2Vec2_zero);
            b.body->SetAngularVelocity(0);
        }
    }
    bool frozen = simulated && b.rigid->freezeRotation;
    if (frozen != b.frozen) {
        b.frozen = frozen;
        b.body->SetFixedRotation(frozen);  // resets the mass data
        b.massDirty = true;
    }
    float mass = simulated ? std::max(b.rigid->mass(), kSmallestMass) : kFollowerMass;
    if (b.massDirty || mass != b.appliedMass) applyMass(b, mass);
}

void PhysicsWorld::applyMass(Body& b, float mass) {
    // The shapes give the centre and the spread of the mass; the total is the body's own.
    float area = 0;
    float inertia = 0;
    b2Vec2 weighted(0, 0);
    for (const Part& part : b.parts) {
        if (!part.fixture) continue;
        b2MassData m;
        part.fixture->GetShape()->ComputeMass(&m, 1.0f);
        area += m.mass;
        weighted += m.mass * m.center;
        inertia += m.I;
    }
    b2MassData data;
    data.mass = mass;
    if (area > 0) {
        data.center = (1.0f / area) * weighted;
        data.I = inertia * (mass / area);
    } else {
        data.center.SetZero();
        data.I = 0.125f * mass;  // a disc of radius 0.5, so that turning still works
    }
    b.body->SetMassData(&data);
    b.appliedMass = mass;
    b.massDirty = false;
}

// --- Registration ---

void PhysicsWorld::addCollider(Collider2D& collider) {
    Body& b = bodyFor(collider.object());
    Part part;
    part.collider = &collider;
    b.parts.push_back(part);
    buildFixture(b, b.parts.back());
    applyMode(b);
}

void PhysicsWorld::removeCollider(Collider2D& collider) {
    ENGINE_ASSERT(!world_->IsLocked(), "collider removed inside a Box2D step");
    Body* b = findBody(collider.object());
    if (!b) return;
    auto it = std::find_if(b->parts.begin(), b->parts.end(),
                           [&](const Part& p) { return p.collider == &collider; });
    if (it == b->parts.end()) return;
    if (it->fixture) b->body->DestroyFixture(it->fixture);
    b->parts.erase(it);
    b->massDirty = true;
    if (b->parts.empty() && !b->rigid)
        destroyBody(*b);
    else
        applyMode(*b);
}

void PhysicsWorld::addRigidBody(RigidBody2D& rigid) {
    Body& b = bodyFor(rigid.object());
    if (b.rigid && b.rigid != &rigid) {
        log::warning(
            str(rigid.object().name(), " has more than one RigidBody2D; the first one moves it"));
        return;
    }
    b.rigid = &rigid;
    applyMode(b);
}

void PhysicsWorld::removeRigidBody(RigidBody2D& rigid) {
    Body* b = findBody(rigid.object());
    if (!b || b->rigid != &rigid) return;
    detachRigid(*b);
    b->rigid = nullptr;
    if (b->parts.empty())
        destroyBody(*b);
    else
        applyMode(*b);
}

}  // namespace engine

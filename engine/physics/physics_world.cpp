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
#include "engine/scene/scene_manager.h"
#include "engine/scene/creation_order.h"

namespace engine {
namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A body that follows its placement stands like a wall against the simulated ones.
constexpr float kFollowerMass = 1e6f;
constexpr float kSmallestMass = 1e-4f;
// Frame steps are floats: three frames of 1/60 s must still hold two whole physics steps.
constexpr double kStepTolerance = 1e-6;
// A pair's component index not looked up: its two objects differ, which decides first.
constexpr std::size_t kIndexUnknown = SIZE_MAX;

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

// A fixture whose collider is not live keeps its shape but is filtered out of every contact.
b2Filter filterFor(bool live) {
    b2Filter filter;
    if (!live) {
        filter.categoryBits = 0;
        filter.maskBits = 0;
    }
    return filter;
}
bool takesPart(const b2Fixture* f) {
    return f->GetFilterData().maskBits != 0;
}

// A collider that can still take part in a contact delivery, or none.
Collider2D* liveCollider(const Ref<Collider2D>& r) {
    Collider2D* c = r.get();
    return c && c->isActiveAndEnabled() && !c->object().isDestroyed() ? c : nullptr;
}

// The world values every step reads and writes. Most bodies sit at the root, where the world
// values are the local ones: those skip the walk up the parents.
struct Pose {
    Vec3 position;
    float rotation = 0;
};
Pose worldPose(const SceneObject& object) {
    const Placement& placement = object.placement();
    if (!object.parent()) return {placement.localPosition(), placement.localRotation()};
    return {placement.position(), placement.rotation()};
}
Vec3 worldScale(const SceneObject& object) {
    const Placement& placement = object.placement();
    return object.parent() ? placement.worldScale() : placement.localScale();
}
}  // namespace

struct PhysicsWorld::Part {
    Collider2D* collider = nullptr;
    b2Fixture* fixture = nullptr;  // none while the shape is scaled to nothing
    ColliderShape shape;
    bool trigger = false;
    bool live = false;         // between the collider's onEnable and onDisable
    bool filteredOut = false;  // the fixture's filter, brought in line with `live` by prepare
};

struct PhysicsWorld::Body {
    std::uint64_t id = 0;
    std::uint32_t slot = 0;
    SceneObject* object = nullptr;
    b2Body* body = nullptr;
    // The object's rigid body, from its first onEnable until it is destroyed.
    RigidBody2D* rigid = nullptr;
    bool rigidLive = false;
    bool inWorld = false;    // enabled in Box2D and listed in inWorld_
    bool simulated = false;  // moved by Box2D: a live rigid body that is not kinematic
    bool frozen = false;     // Box2D's fixed rotation is on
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
    // Valid while the pair is recorded: no game code runs between recording and sorting.
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    std::uint64_t idA = 0, idB = 0;
    std::size_t indexA = 0, indexB = 0;
    auto key() const { return std::tie(idA, idB, indexA, indexB); }
    Pair(Collider2D* first, Collider2D* second, std::uint64_t firstId, std::uint64_t secondId,
         std::size_t firstIndex, std::size_t secondIndex)
        : a(first),
          b(second),
          colliderA(first),
          colliderB(second),
          idA(firstId),
          idB(secondId),
          indexA(firstIndex),
          indexB(secondIndex) {}
};

class PhysicsWorld::Filter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Body* a = userPointer<Body>(fa->GetBody());
        Body* b = userPointer<Body>(fb->GetBody());
        if (!takesPart(fa) || !takesPart(fb)) return false;
        // An object and its descendants are one thing: the player never touches its own
        // key sensor, a child collider never shoves its own parent.
        const SceneObject& oa = *a->object;
        const SceneObject& ob = *b->object;
        if ((oa.parent() && oa.isChildOf(ob)) || (ob.parent() && ob.isChildOf(oa))) return false;
        // Triggers always make a contact: that is how their overlaps are found.
        if (fa->IsSensor() || fb->IsSensor()) return true;
        return a->simulated || b->simulated;
    }
};

// Beside the C library's sinf, cosf, ... that Box2D is given (box2d_math.cpp).
void useOwnBox2dMath();

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), filter_(std::make_unique<Filter>()), world_(makeWorld()) {
    engine.scenes().onSceneCleared.add(this, &PhysicsWorld::startScene);
    // Room for the bodies and contacts of a busy scene (a few hundred pooled copies), so that
    // copies going in and out of play and their contacts allocate nothing.
    constexpr std::size_t kBodies = 512, kContacts = 256;
    inWorld_.reserve(kBodies);
    freeSlots_.reserve(kBodies);
    pairs_.reserve(kContacts);
    targets_.reserve(kContacts);
}

std::unique_ptr<b2World> PhysicsWorld::makeWorld() {
    auto world = std::make_unique<b2World>(b2Vec2(0, 0));
    world->SetContactFilter(filter_.get());
    // Followers are put in place with SetTransform, which wakes nothing, and Box2D does not
    // update the contacts between sleeping bodies: nothing sleeps.
    world->SetAllowSleeping(false);
    return world;
}

void PhysicsWorld::startScene(int) {
    accumulator_ = 0;
    if (bodies_.empty()) world_ = makeWorld();
}

PhysicsWorld::~PhysicsWorld() {
    engine_.scenes().onSceneCleared.remove(this, &PhysicsWorld::startScene);
    // Components outlive the world at shutdown: their rigid bodies keep their last velocities.
    for (auto& [id, b] : bodies_) {
        if (!b->rigid) continue;
        keepVelocity(*b);
        b->rigid->world_ = nullptr;
        b->rigid->body_ = {};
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
    for (Body* b : inWorld_) prepare(*b);
    world_->Step(kPhysicsStep, kVelocityIterations, kPositionIterations);
    ++stepCount_;
    ++stepsThisFrame_;
    for (Body* b : inWorld_) writeBack(*b);
    recordContacts();
    deliverContacts();
}

void PhysicsWorld::prepare(Body& b) {
    Vec3 scale = worldScale(*b.object);
    for (Part& part : b.parts) {
        if (part.live) {
            ColliderShape shape = part.collider->shape(scale);
            if (shape != part.shape || part.collider->isTrigger != part.trigger)
                buildFixture(b, part);
        }
        // Filters follow here rather than at each onEnable/onDisable, so a pool trip between
        // two steps leaves them alone; Box2D reads them only inside the step.
        if (part.filteredOut == part.live) filterPart(part);
    }
    // The mode changes only when the rigid body does: most steps skip the call.
    bool simulated = b.rigid && b.rigidLive && !b.rigid->isKinematic;
    if (simulated != b.simulated || (simulated && b.rigid->freezeRotation) != b.frozen)
        applyMode(b);
    float mass = b.simulated ? std::max(b.rigid->mass(), kSmallestMass) : kFollowerMass;
    if (b.massDirty || mass != b.appliedMass) applyMass(b, mass);

    Pose pose = worldPose(*b.object);
    Vec2 position = pose.position.xy();
    float rotation = pose.rotation;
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
    float angle = b.body->GetAngle();
    if (!b.object->parent()) {
        Vec3 local = placement.localPosition();
        if (p != b.syncedPosition) placement.setLocalPosition({p.x, p.y, local.z});
        if (angle != b.syncedAngle) placement.setLocalRotation(radToDeg(angle));
        b.writtenPosition = placement.localPosition().xy();
        b.writtenRotation = placement.localRotation();
        return;
    }
    if (p != b.syncedPosition) placement.setPosition({p.x, p.y, placement.position().z});
    if (angle != b.syncedAngle) placement.setRotation(radToDeg(angle));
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
        std::uint64_t ia = a->object().instanceId(), ib = b->object().instanceId();
        // The component index only decides between two colliders of one object, so it is
        // looked up only there (and for pairs that tie on both objects, below).
        std::size_t xa = kIndexUnknown, xb = kIndexUnknown;
        if (ia == ib) {
            xa = creationOrder(*a).componentIndex;
            xb = creationOrder(*b).componentIndex;
        }
        if (ib < ia || (ia == ib && xb < xa)) {
            std::swap(a, b);
            std::swap(ia, ib);
            std::swap(xa, xb);
        }
        pairs_.emplace_back(a, b, ia, ib, xa, xb);
    }
    // Spelled out rather than through tuples: with many overlapping triggers this sort is a
    // large share of an unoptimised step.
    auto objects = [](const Pair& x, const Pair& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    };
    std::sort(pairs_.begin(), pairs_.end(), objects);
    // Pairs between the same two objects are put in the order of their components.
    for (auto run = pairs_.begin(); run != pairs_.end();) {
        auto end =
            std::find_if(run + 1, pairs_.end(), [&](const Pair& p) { return objects(*run, p); });
        if (end - run > 1) {
            for (auto it = run; it != end; ++it) {
                if (it->indexA == kIndexUnknown)
                    it->indexA = creationOrder(*it->colliderA).componentIndex;
                if (it->indexB == kIndexUnknown)
                    it->indexB = creationOrder(*it->colliderB).componentIndex;
            }
            std::sort(run, end, [](const Pair& x, const Pair& y) { return x.key() < y.key(); });
        }
        run = end;
    }
}

void PhysicsWorld::deliverContacts() {
    // No handler can start another step, so the recorded pairs are walked where they lie.
    const std::vector<Pair>& pairs = pairs_;
    // A pair once started reaches both sides, so that whether an enemy that pools itself on
    // touching the player is heard by the player does not depend on which was made first.
    auto deliver = [this](Collider2D& self, Collider2D& other) {
        std::vector<Ref<Component>>& targets = targets_;
        targets.clear();
        for (const auto& c : self.object().components()) targets.emplace_back(c.get());
        for (const auto& target : targets) {
            Component* c = target.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            // A component made live since the last begin pass begins before its first contact.
            engine_.objects().beginIfDue(*c);
            if (!c->isActiveAndEnabled() || !c->hearsContacts_) continue;
            callHook(*c, "onContact", [c, &other] { Collider2D::sendContact(*c, other); });
        }
    };
    // Most overlaps (pickups among pickups, hazards among hazards) have no component on
    // either side that hears them; once that is known they cost no more than this look.
    auto hears = [](const Collider2D& c) {
        for (const auto& component : c.object().components())
            if (component->hearsContacts_) return true;
        return false;
    };
    // Objects destroyed by a handler are freed at the end of the frame, so both colliders
    // stay in memory for the rest of their pair.
    for (const Pair& pair : pairs) {
        Collider2D* a = liveCollider(pair.a);
        if (!a) continue;
        Collider2D* b = liveCollider(pair.b);
        if (!b) continue;
        ++contactsThisFrame_;
        if (!hears(*a) && !hears(*b)) continue;
        deliver(*a, *b);
        deliver(*b, *a);
    }
}

// --- Bodies ---

PhysicsWorld::Body* PhysicsWorld::findBody(const SceneObject& object) {
    auto it = bodies_.find(object.instanceId());
    return it == bodies_.end() ? nullptr : it->second.get();
}

PhysicsWorld::Body* PhysicsWorld::bodyOf(const RigidBody2D& rigid) const {
    HandleId id = rigid.body_;
    if (id.isNone() || id.index > slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index - 1];
    if (slot.generation != id.generation || !slot.body || slot.body->rigid != &rigid)
        return nullptr;
    return slot.body;
}

PhysicsWorld::Part* PhysicsWorld::findPart(Body& b, const Collider2D& collider) {
    for (Part& part : b.parts)
        if (part.collider == &collider) return &part;
    return nullptr;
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
    def.enabled = false;  // until refresh finds something live on it
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&b);
    b.body = world_->CreateBody(&def);
    ++bodiesMade_;
    b.writtenPosition = placement.position().xy();
    b.writtenRotation = placement.rotation();
    if (freeSlots_.empty()) {
        b.slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        b.slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slots_[b.slot].body = &b;
    bodies_.emplace(b.id, std::move(owned));
    return b;
}

void PhysicsWorld::destroyBody(Body& b) {
    ENGINE_ASSERT(!world_->IsLocked(), "physics body destroyed inside a Box2D step");
    if (b.inWorld) {
        auto at = std::lower_bound(inWorld_.begin(), inWorld_.end(), b.id,
                                   [](const Body* x, std::uint64_t id) { return x->id < id; });
        inWorld_.erase(at);
    }
    if (b.rigid) {
        keepVelocity(b);
        b.rigid->world_ = nullptr;
        b.rigid->body_ = {};
    }
    world_->DestroyBody(b.body);
    Slot& slot = slots_[b.slot];
    slot.body = nullptr;
    ++slot.generation;
    freeSlots_.push_back(b.slot);
    bodies_.erase(b.id);
}

// After a collider or the rigid body of `b` became live or stopped being so: the body's mode,
// and whether it is in the world at all.
void PhysicsWorld::refresh(Body& b) {
    bool live = b.rigidLive ||
                std::any_of(b.parts.begin(), b.parts.end(), [](const Part& p) { return p.live; });
    applyMode(b);
    if (live != b.inWorld) setInWorld(b, live);
}

void PhysicsWorld::setInWorld(Body& b, bool inWorld) {
    ENGINE_ASSERT(!world_->IsLocked(), "physics body moved in or out inside a Box2D step");
    auto at = std::lower_bound(inWorld_.begin(), inWorld_.end(), b.id,
                               [](const Body* x, std::uint64_t id) { return x->id < id; });
    if (inWorld) {
        // Back where the object now is before Box2D places its shapes again. A simulated body
        // was put there by applyMode; the next step teleports it if code moves it first.
        if (!b.simulated) {
            const Placement& placement = b.object->placement();
            b.body->SetTransform(toB2(placement.position().xy()), degToRad(placement.rotation()));
        }
        b.body->SetEnabled(true);
        inWorld_.insert(at, &b);
    } else {
        b.body->SetEnabled(false);
        inWorld_.erase(at);
    }
    b.inWorld = inWorld;
}

void PhysicsWorld::keepVelocity(Body& b) {
    if (!b.rigid || !b.simulated) return;
    b2Vec2 v = b.body->GetLinearVelocity();
    b.rigid->velocity_ = {v.x, v.y};
    b.rigid->angularVelocity_ = radToDeg(b.body->GetAngularVelocity());
}

void PhysicsWorld::filterPart(Part& part) {
    part.filteredOut = !part.live;
    if (part.fixture) part.fixture->SetFilterData(filterFor(part.live));
}

void PhysicsWorld::buildFixture(Body& b, Part& part) {
    if (part.fixture) {
        b.body->DestroyFixture(part.fixture);
        part.fixture = nullptr;
    }
    part.shape = part.collider->shape(b.object->placement().worldScale());
    part.trigger = part.collider->isTrigger;
    part.filteredOut = !part.live;
    b.massDirty = true;

    b2FixtureDef def;
    def.isSensor = part.trigger;
    def.density = 0;  // the mass is set for the whole body in applyMass
    def.filter = filterFor(part.live);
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

// The mass itself is applied by prepare, once per step at most.
void PhysicsWorld::applyMode(Body& b) {
    bool simulated = b.rigid && b.rigidLive && !b.rigid->isKinematic;
    if (simulated != b.simulated) {
        if (!simulated) keepVelocity(b);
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
}

void PhysicsWorld::applyMass(Body& b, float mass) {
    // The live shapes give the centre and the spread of the mass; the total is the body's own.
    float area = 0;
    float inertia = 0;
    b2Vec2 weighted(0, 0);
    for (const Part& part : b.parts) {
        if (!part.fixture || !part.live) continue;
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

// --- Rigid body values ---

Vec2 PhysicsWorld::velocity(const RigidBody2D& rigid) const {
    const Body* b = bodyOf(rigid);
    if (!b || !b->simulated) return rigid.velocity_;
    b2Vec2 v = b->body->GetLinearVelocity();
    return {v.x, v.y};
}

void PhysicsWorld::setVelocity(RigidBody2D& rigid, Vec2 velocity) {
    rigid.velocity_ = velocity;
    Body* b = bodyOf(rigid);
    if (b && b->simulated) b->body->SetLinearVelocity(toB2(velocity));
}

float PhysicsWorld::angularVelocity(const RigidBody2D& rigid) const {
    const Body* b = bodyOf(rigid);
    if (!b || !b->simulated) return rigid.angularVelocity_;
    return radToDeg(b->body->GetAngularVelocity());
}

void PhysicsWorld::setAngularVelocity(RigidBody2D& rigid, float degreesPerSecond) {
    rigid.angularVelocity_ = degreesPerSecond;
    Body* b = bodyOf(rigid);
    if (b && b->simulated) b->body->SetAngularVelocity(degToRad(degreesPerSecond));
}

// --- Registration ---

void PhysicsWorld::addCollider(Collider2D& collider) {
    Body& b = bodyFor(collider.object());
    if (Part* part = findPart(b, collider)) {
        if (part->live) return;
        part->live = true;
        b.massDirty = true;
    } else {
        Part added;
        added.collider = &collider;
        added.live = true;
        b.parts.push_back(added);
        buildFixture(b, b.parts.back());
    }
    refresh(b);
}

void PhysicsWorld::removeCollider(Collider2D& collider) {
    ENGINE_ASSERT(!world_->IsLocked(), "collider removed inside a Box2D step");
    Body* b = findBody(collider.object());
    if (!b) return;
    Part* part = findPart(*b, collider);
    if (!part || !part->live) return;
    part->live = false;
    b->massDirty = true;
    refresh(*b);
}

void PhysicsWorld::destroyCollider(Collider2D& collider) {
    ENGINE_ASSERT(!world_->IsLocked(), "collider destroyed inside a Box2D step");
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
        refresh(*b);
}

void PhysicsWorld::addRigidBody(RigidBody2D& rigid) {
    Body& b = bodyFor(rigid.object());
    if (b.rigid && b.rigid != &rigid) {
        if (b.rigidLive) {
            log::warning(str(rigid.object().name(),
                             " has more than one RigidBody2D; the first one moves it"));
            return;
        }
        // The one that moved the object is disabled: this one takes over, the other keeps
        // its values in itself.
        b.rigid->world_ = nullptr;
        b.rigid->body_ = {};
        b.rigid = nullptr;
    }
    if (!b.rigid) {
        b.rigid = &rigid;
        rigid.world_ = this;
        rigid.body_ = {b.slot + 1, slots_[b.slot].generation};
    }
    b.rigidLive = true;
    refresh(b);
}

void PhysicsWorld::removeRigidBody(RigidBody2D& rigid) {
    Body* b = findBody(rigid.object());
    if (!b || b->rigid != &rigid || !b->rigidLive) return;
    b->rigidLive = false;
    refresh(*b);
}

void PhysicsWorld::destroyRigidBody(RigidBody2D& rigid) {
    Body* b = findBody(rigid.object());
    if (!b || b->rigid != &rigid) return;
    b->rigidLive = false;
    applyMode(*b);  // its velocities back into the component
    rigid.world_ = nullptr;
    rigid.body_ = {};
    b->rigid = nullptr;
    if (b->parts.empty())
        destroyBody(*b);
    else
        refresh(*b);
}

}  // namespace engine

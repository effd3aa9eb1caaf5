#pragma once
// The physics world: a Box2D world without gravity, stepped in fixed steps of scaled time.
//
// Each frame adds its scaled step to an accumulator and runs as many kPhysicsStep steps as it
// holds, at most kMaxStepsPerFrame (time owed beyond that is dropped, so a long frame cannot
// stall the game); at time scale 0 no step runs. One step:
//   1. bodies that follow their placement are put there; a simulated body whose object was
//      moved by game code since the last step is teleported; shapes whose scale or size
//      changed are rebuilt; pending forces are applied;
//   2. the Box2D step;
//   3. simulated bodies write their position and rotation back to their object's placement;
//   4. every touching pair with a trigger is recorded, sorted by the objects' instance ids,
//      and delivered: each live component of one side gets onContact(the other side's
//      collider), first side a then side b. A pair whose turn comes after either collider
//      stopped being live is skipped (a handler of an earlier pair may have pooled its
//      object); a pair once started reaches the live components of both sides.
//
// Box2D makes no contacts between two non-dynamic bodies, so every body is dynamic: one that
// follows its placement gets a very large mass and zero velocity each step, so it stands
// like a wall against simulated bodies. Two colliders that are both without a simulated body
// never push each other, and neither do an object and its own descendants.
// Box2D is only touched between steps; no game code runs inside a Box2D callback.
//
// Bodies outlive pool trips. An object's body and its shapes are made when its first collider
// or rigid body becomes live and kept until the last of them is destroyed; while none of them
// is live (the object is inactive, or they are all disabled) the body is disabled in Box2D:
// no contacts, no movement, and it is not walked by the steps. A collider that is disabled
// while others keep the body in the world keeps its shape too, filtered out of every contact
// (empty filter bits), so enabling it again costs no rebuild. Rigid bodies read and write
// their velocities through the world by a handle of index and generation.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/handle.h"
#include "engine/system.h"

class b2World;

namespace engine {

class Engine;
class SceneObject;
class Component;
class Collider2D;
class RigidBody2D;

inline constexpr float kPhysicsStep = 0.02f;  // seconds of scaled time
inline constexpr int kMaxStepsPerFrame = 8;

class PhysicsWorld final : public System {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void physicsStep(Engine& engine) override;
    // Each scene's physics starts afresh: no time owed from the scene before, and with no body
    // kept across the load a new Box2D world, whose pairs and proxies owe nothing to what
    // played before. A world's run then steps alike however the program came to it.
    void startScene(int buildIndex);

    // For the debug overlay and tests.
    int stepsThisFrame() const { return stepsThisFrame_; }
    int contactsThisFrame() const { return contactsThisFrame_; }
    std::uint64_t stepCount() const { return stepCount_; }
    // Bodies in the world now; bodies kept, in the world or out of it; bodies made so far.
    std::size_t bodyCount() const { return inWorld_.size(); }
    std::size_t bodiesHeld() const { return bodies_.size(); }
    std::uint64_t bodiesMade() const { return bodiesMade_; }

    // Called by colliders and rigid bodies as they become live, stop being so, and are
    // destroyed.
    void addCollider(Collider2D& collider);
    void removeCollider(Collider2D& collider);
    void destroyCollider(Collider2D& collider);
    void addRigidBody(RigidBody2D& body);
    void removeRigidBody(RigidBody2D& body);
    void destroyRigidBody(RigidBody2D& body);

    // What a rigid body's velocities read and write: the simulated body's own values while it
    // is simulated, else those kept in the component.
    Vec2 velocity(const RigidBody2D& body) const;
    void setVelocity(RigidBody2D& body, Vec2 velocity);
    float angularVelocity(const RigidBody2D& body) const;  // degrees per second
    void setAngularVelocity(RigidBody2D& body, float degreesPerSecond);

private:
    struct Body;
    struct Part;
    class Filter;
    struct Pair;
    struct Slot {
        Body* body = nullptr;
        std::uint32_t generation = 0;
    };

    Body& bodyFor(SceneObject& object);
    Body* findBody(const SceneObject& object);
    Body* bodyOf(const RigidBody2D& rigid) const;
    Part* findPart(Body& body, const Collider2D& collider);
    void destroyBody(Body& body);
    void refresh(Body& body);
    void setInWorld(Body& body, bool inWorld);
    void keepVelocity(Body& body);
    void filterPart(Part& part);
    void buildFixture(Body& body, Part& part);
    void applyMode(Body& body);
    void applyMass(Body& body, float mass);
    void prepare(Body& body);
    void writeBack(Body& body);
    void step();
    void recordContacts();
    void deliverContacts();
    std::unique_ptr<b2World> makeWorld();

    Engine& engine_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<b2World> world_;
    // Every body kept, by its object's instance id.
    std::map<std::uint64_t, std::unique_ptr<Body>> bodies_;
    // The bodies in the world, by instance id, so every walk of a step is in creation order
    // and replays agree. Kept sorted as bodies come and go; it only grows past its capacity.
    std::vector<Body*> inWorld_;
    // What the rigid bodies' handles name: index + 1 into slots_, and the slot's generation.
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    // Reused by every step: the pairs recorded, and the components a contact reaches.
    std::vector<Pair> pairs_;
    std::vector<Ref<Component>> targets_;
    double accumulator_ = 0;
    int stepsThisFrame_ = 0;
    int contactsThisFrame_ = 0;
    std::uint64_t stepCount_ = 0;
    std::uint64_t bodiesMade_ = 0;
};

}  // namespace engine

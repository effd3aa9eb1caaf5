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
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/system.h"

class b2World;

namespace engine {

class Engine;
class SceneObject;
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

    // For the debug overlay and tests.
    int stepsThisFrame() const { return stepsThisFrame_; }
    int contactsThisFrame() const { return contactsThisFrame_; }
    std::uint64_t stepCount() const { return stepCount_; }
    std::size_t bodyCount() const { return bodies_.size(); }
    // Bodies kept, in the world or not, and bodies made since the world began.
    std::size_t bodiesHeld() const { return bodies_.size(); }
    std::uint64_t bodiesMade() const { return bodiesMade_; }

    // Called by colliders and rigid bodies as they become live and stop being so.
    void addCollider(Collider2D& collider);
    void removeCollider(Collider2D& collider);
    void addRigidBody(RigidBody2D& body);
    void removeRigidBody(RigidBody2D& body);

private:
    struct Body;
    struct Part;
    class Filter;
    struct Pair;

    Body& bodyFor(SceneObject& object);
    Body* findBody(const SceneObject& object);
    void destroyBody(Body& body);
    void detachRigid(Body& body);
    void buildFixture(Body& body, Part& part);
    void applyMode(Body& body);
    void applyMass(Body& body, float mass);
    void prepare(Body& body);
    void writeBack(Body& body);
    void step();
    void recordContacts();
    void deliverContacts();

    Engine& engine_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<b2World> world_;
    // By instance id, so every walk over the bodies is in creation order and replays agree.
    std::map<std::uint64_t, std::unique_ptr<Body>> bodies_;
    std::vector<Pair> pairs_;
    double accumulator_ = 0;
    int stepsThisFrame_ = 0;
    int contactsThisFrame_ = 0;
    std::uint64_t stepCount_ = 0;
    std::uint64_t bodiesMade_ = 0;
};

}  // namespace engine

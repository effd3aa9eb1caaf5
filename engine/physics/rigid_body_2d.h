#pragma once
// A body moved by the physics world: velocity, forces, mass and damping. Its position and
// rotation are written back to the object's placement after every physics step; an object
// moved by game code between steps is teleported there, keeping its velocity.
//
// Velocities, forces and the mass may be set at any time: while the object is inactive, or
// before the body exists, they are kept and take effect when the body is made. An inactive
// object's body is out of the world (no contacts, no movement) and keeps its velocity; active
// again, it resumes from the object's current placement. The mass is the body's whatever the
// colliders' area; a body without colliders still moves under velocity and force.
// The velocities are the physics world's to answer while it simulates the body: the component
// keeps its own values and a handle of the world's body.
// A kinematic body follows its placement, as a collider without a rigid body does.
// A body moves at most 2 units per physics step (100 units per second).
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace engine {

class PhysicsWorld;

class RigidBody2D : public Component {
public:
    static constexpr std::string_view kTypeName = "RigidBody2D";
    float linearDamping = 0;
    float angularDamping = 0.05f;
    float gravityScale = 0;  // the world has no gravity; kept for scene files
    bool isKinematic = false;
    bool freezeRotation = false;

    static void describe(Settings<RigidBody2D>& s) {
        s.field("mass", &RigidBody2D::mass_)
            .range(0.001, 1000000)
            .field("linearDamping", &RigidBody2D::linearDamping)
            .range(0, 1000)
            .field("angularDamping", &RigidBody2D::angularDamping)
            .range(0, 1000)
            .field("gravityScale", &RigidBody2D::gravityScale)
            .range(-100, 100)
            .field("isKinematic", &RigidBody2D::isKinematic)
            .field("freezeRotation", &RigidBody2D::freezeRotation);
    }

    float mass() const { return mass_; }
    void setMass(float mass) { mass_ = mass; }

    // World units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    // A continuous force over the next physics step; several add up.
    void addForce(Vec2 force) { force_ += force; }
    // Zeroes both velocities and the pending force.
    void stop();

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    float mass_ = 1;
    // Kept here while the body is not simulated; the body's own values win while it is.
    Vec2 velocity_;
    float angularVelocity_ = 0;  // degrees per second
    Vec2 force_;
    // Set by the world from the first onEnable until the component is destroyed.
    PhysicsWorld* world_ = nullptr;
    HandleId body_;
};

}  // namespace engine

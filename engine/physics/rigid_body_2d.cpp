/*
 * Forwards velocity reads and writes to the physics world once world_ is set, and answers from the
 * component's own fields until then. The setters store locally first, so a value set early is
 * kept.
 */
#include "engine/physics/rigid_body_2d.h"

#include "engine/engine.h"
#include "engine/physics/physics_world.h"

namespace engine {

Vec2 RigidBody2D::velocity() const {
    return world_ ? world_->velocity(*this) : velocity_;
}

void RigidBody2D::setVelocity(Vec2 velocity) {
    velocity_ = velocity;
    if (world_) world_->setVelocity(*this, velocity);
}

float RigidBody2D::angularVelocity() const {
    return world_ ? world_->angularVelocity(*this) : angularVelocity_;
}

void RigidBody2D::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (world_) world_->setAngularVelocity(*this, degreesPerSecond);
}

// Goes through the setters so that a simulated body stops in the world too, not just in these
// fields.
void RigidBody2D::stop() {
    setVelocity({});
    setAngularVelocity(0);
    force_ = {};
}

void RigidBody2D::onEnable() {
    engine().system<PhysicsWorld>().addRigidBody(*this);
}

// Without a physics world there is nothing to leave, so this does nothing.
void RigidBody2D::onDisable() {
    if (auto* world = engine().findSystem<PhysicsWorld>()) world->removeRigidBody(*this);
}

void RigidBody2D::onDestroy() {
    if (auto* world = engine().findSystem<PhysicsWorld>()) world->destroyRigidBody(*this);
}

}  // namespace engine

#include "engine/physics/rigid_body_2d.h"

#include <box2d/box2d.h>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"

namespace engine {

Vec2 RigidBody2D::velocity() const {
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody2D::setVelocity(Vec2 velocity) {
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity({velocity.x, velocity.y});
}

float RigidBody2D::angularVelocity() const {
    return body_ ? radToDeg(body_->GetAngularVelocity()) : angularVelocity_;
}

void RigidBody2D::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degToRad(degreesPerSecond));
}

void RigidBody2D::stop() {
    setVelocity({});
    setAngularVelocity(0);
    force_ = {};
}

void RigidBody2D::onEnable() {
    engine().system<PhysicsWorld>().addRigidBody(*this);
}

void RigidBody2D::onDisable() {
    if (auto* world = engine().findSystem<PhysicsWorld>()) world->removeRigidBody(*this);
}

}  // namespace engine

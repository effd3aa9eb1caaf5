/*
 * Passes a collider's life cycle on to the physics world, which keeps its shape through a disable
 * and frees it on destroy.
 */
#include "engine/physics/collider_2d.h"

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

namespace engine {

Ref<RigidBody2D> Collider2D::attachedRigidbody() const {
    for (auto& body : findComponents<RigidBody2D>())
        if (body->isActiveAndEnabled()) return body;
    return {};
}

void Collider2D::onEnable() {
    engine().system<PhysicsWorld>().addCollider(*this);
}

void Collider2D::onDisable() {
    // At shutdown components outlive the world, so it is looked up and may be absent.
    if (auto* world = engine().findSystem<PhysicsWorld>()) world->removeCollider(*this);
}

void Collider2D::onDestroy() {
    if (auto* world = engine().findSystem<PhysicsWorld>()) world->destroyCollider(*this);
}

}  // namespace engine

/*
 * Adds the concrete physics components; Collider2D is not among them, as its pure virtual shape()
 * rules out instances.
 */
#include "engine/engine_components.h"

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/scene/registry.h"

namespace engine {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<RigidBody2D>();
    registry.add<CircleCollider2D>();
    registry.add<BoxCollider2D>();
}

}  // namespace engine

#pragma once
// The shapes an object occupies in the physics world. Every object with a live collider has
// one body: its RigidBody2D's, or else one that follows the object's placement. Two touching
// colliders where at least one is a trigger are a contact: in every physics step while it
// lasts, each live component of either object gets onContact(the other collider).
//
// Shapes scale with the object's world scale and are rebuilt before the next step whenever
// the scale, the size or the offset changes. A shape scaled down to nothing has no contacts.
// A collider that is disabled, or whose object is inactive, has none either; its shape is kept
// for when it is live again and is freed when the collider is destroyed.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace engine {

class RigidBody2D;

// A collider's shape in its object's frame (world scale applied, rotation not).
struct ColliderShape {
    enum class Kind { None, Circle, Box };
    Kind kind = Kind::None;
    Vec2 center;
    Vec2 halfSize;     // Box
    float radius = 0;  // Circle
    bool operator==(const ColliderShape&) const = default;
};

class Collider2D : public Component {
public:
    Vec2 offset;
    bool isTrigger = false;

    static void describe(Settings<Collider2D>& s) {
        s.field("offset", &Collider2D::offset)
            .range(-100000, 100000)
            .field("isTrigger", &Collider2D::isTrigger);
    }

    // The live RigidBody2D on this collider's object, if any: the body this collider moves
    // with. Colliders on child objects have bodies of their own that follow their placement.
    Ref<RigidBody2D> attachedRigidbody() const;

    virtual ColliderShape shape(Vec3 worldScale) const = 0;

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    // onContact is for the engine alone to call; the physics layer reaches it from here.
    static void sendContact(Component& to, Collider2D& other) {
        auto hook = &Collider2D::onContact;
        (to.*hook)(other);
    }
};

}  // namespace engine

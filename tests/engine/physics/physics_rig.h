#pragma once
// Shared pieces of the physics tests: a component that writes down every contact it hears
// with the physics step it came in, and a shorthand for objects with a circle collider.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/testing/stage.h"

namespace engine::testing {

struct Heard {
    std::uint64_t step;
    std::string other;  // the other collider's object
    bool operator==(const Heard&) const = default;
    friend void PrintTo(const Heard& h, std::ostream* os) { *os << h.step << ":" << h.other; }
};
using Hearing = std::vector<Heard>;

class ContactLog : public Component {
public:
    Hearing heard;

protected:
    void onContact(Collider2D& other) override {
        heard.push_back({engine().system<PhysicsWorld>().stepCount(), other.object().name()});
    }
};

inline const Hearing& heard(const SceneObject& o) {
    return o.findComponent<ContactLog>()->heard;
}

enum class BodyKind { None, Dynamic, Kinematic };

// An object at `at` with a circle collider, an optional rigid body and a contact log.
inline SceneObject& circleAt(Stage& stage, const std::string& name, Vec2 at, bool trigger = false,
                             BodyKind body = BodyKind::None, float radius = 0.5f) {
    auto& o = stage.createObject(name);
    o.placement().setPosition(at);
    auto& collider = o.addComponent<CircleCollider2D>();
    collider.radius = radius;
    collider.isTrigger = trigger;
    if (body != BodyKind::None)
        o.addComponent<RigidBody2D>().isKinematic = body == BodyKind::Kinematic;
    o.addComponent<ContactLog>();
    return o;
}

// Frames of exactly one physics step each.
inline Stage::Options oneStepPerFrame() {
    Stage::Options options;
    options.frameStep = kPhysicsStep;
    return options;
}

}  // namespace engine::testing

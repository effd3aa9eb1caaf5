#pragma once
// Projectiles that fly off once grown: in a set direction, or towards where the player stands
// at that moment (no homing afterwards). The push is a continuous force over one physics step
// scaled by the game-speed multiplier; when the multiplier changes in flight the body is
// stopped and pushed again, so its speed stays in step with the game's.
#include "engine/core/math.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/hazards/scale.h"

namespace game {

// What both projectiles share: the body, the relaunch on a multiplier change.
class ForceProjectile : public engine::Component {
public:
    float force = 200;
    engine::Ref<Scale> scale;  // whose completion launches the projectile

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    virtual void launch() = 0;
    // Stops the body and pushes it along `direction` at the current multiplier.
    void push(engine::Vec2 direction);

    float tm = 1;     // the multiplier in force at the last launch
    engine::Vec2 dr;  // the direction of the last launch
    engine::Ref<engine::RigidBody2D> _rigidBody2D;
};

class ApplyForceOnScaleComplete : public ForceProjectile {
public:
    static constexpr std::string_view kTypeName = "ApplyForceOnScaleComplete";
    engine::Vec2 direction;  // not normalised here: its length scales the force

    static void describe(engine::Settings<ApplyForceOnScaleComplete>& s) {
        s.field("force", &ApplyForceOnScaleComplete::force)
            .range(-1000000, 1000000)
            .field("scale", &ApplyForceOnScaleComplete::scale)
            .field("direction", &ApplyForceOnScaleComplete::direction)
            .range(-1000, 1000)
            .needs<engine::RigidBody2D>();
    }

protected:
    void onCreate() override;
    void launch() override { ApplyForce(); }

private:
    void ApplyForce();
};

class ApplyForceTowardsPlayerOnScaleComplete : public ForceProjectile {
public:
    static constexpr std::string_view kTypeName = "ApplyForceTowardsPlayerOnScaleComplete";

    static void describe(engine::Settings<ApplyForceTowardsPlayerOnScaleComplete>& s) {
        s.field("force", &ApplyForceTowardsPlayerOnScaleComplete::force)
            .range(-1000000, 1000000)
            .field("scale", &ApplyForceTowardsPlayerOnScaleComplete::scale)
            .needs<engine::RigidBody2D>();
    }

protected:
    void onCreate() override;
    void launch() override { ApplyForceTowardsPlayer(); }

private:
    void ApplyForceTowardsPlayer();
};

}  // namespace game

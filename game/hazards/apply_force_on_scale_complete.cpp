#include "game/hazards/apply_force_on_scale_complete.h"

#include "engine/engine.h"
#include "engine/scene/placement.h"
#include "game/core/tags.h"
#include "game/run/score.h"

namespace game {

void ForceProjectile::onCreate() {
    _rigidBody2D = findComponent<engine::RigidBody2D>();
    tm = Score::instance()->timeMultiplier;
}

void ForceProjectile::onEnable() {
    if (_rigidBody2D) _rigidBody2D->stop();
    // A reused copy has not been launched yet: a relaunch before its own launch (or with no
    // player to aim at) must not send it along its previous flight.
    dr = {};
}

void ForceProjectile::onDisable() {
    if (_rigidBody2D) _rigidBody2D->stop();
}

void ForceProjectile::push(engine::Vec2 direction) {
    if (!_rigidBody2D) return;
    _rigidBody2D->stop();
    _rigidBody2D->addForce(direction * force * Score::instance()->timeMultiplier);
}

void ForceProjectile::onFrame() {
    // Not yet grown: not yet launched, so nothing to keep in step.
    if (!scale || !scale->_completeActionRaised) return;
    const float now = Score::instance()->timeMultiplier;
    if (now == tm) return;
    push(dr);
    tm = now;
}

void ApplyForceOnScaleComplete::onCreate() {
    ForceProjectile::onCreate();
    if (scale) listen(scale->onScaleComplete, &ApplyForceOnScaleComplete::ApplyForce);
}

void ApplyForceOnScaleComplete::ApplyForce() {
    tm = Score::instance()->timeMultiplier;
    push(direction);
    dr = direction;
}

void ApplyForceTowardsPlayerOnScaleComplete::onCreate() {
    ForceProjectile::onCreate();
    if (scale)
        listen(scale->onScaleComplete,
               &ApplyForceTowardsPlayerOnScaleComplete::ApplyForceTowardsPlayer);
}

void ApplyForceTowardsPlayerOnScaleComplete::ApplyForceTowardsPlayer() {
    // With the player gone (it died) there is nothing to aim at: the projectile stays put.
    engine::Ref<engine::SceneObject> player = engine::findObjectWithTag(tags::kPlayer);
    if (!player) return;
    const engine::Vec3 p = player->placement().position();
    const engine::Vec3 here = placement().position();
    const engine::Vec2 d{p.x - here.x, p.y - here.y};
    const float length = d.length();
    // Standing on the player gives no direction; a push of NaN would lose the body.
    if (length == 0) return;
    const engine::Vec2 u = d * (1 / length);
    dr = u;
    tm = Score::instance()->timeMultiplier;
    push(u);
}

}  // namespace game

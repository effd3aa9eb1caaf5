/*
 * Runs the visiting boss through chase, hold and charge, with chk and tm as its state. While
 * chasing, onFrame() keeps refreshing aa2 and tm; locking on freezes both, and the hold, the
 * charge and the departure are all timed from that tm. BossMoves holds the step arithmetic apart
 * from the component's state.
 */
#include "game/hazards/move_to_player_position_boss.h"

#include "engine/engine.h"
#include "engine/scene/placement.h"
#include "game/core/object_pool.h"
#include "game/core/tags.h"
#include "game/run/score.h"

namespace game {

float BossMoves::step(float moveUnitsPerSecond) {
    auto score = Score::instance();
    const float multiplier = score ? score->timeMultiplier : 1;
    return moveUnitsPerSecond * engine::clock().step() * multiplier;
}

engine::Vec3 BossMoves::chargeStep(engine::Vec3 here, engine::Vec3 aa2, float speed) {
    // The factor 99 only puts the goal far ahead: aa2 = (3, 0, 0) aims 297 units away, while the
    // pace comes from speed alone.
    return engine::moveTowards(here, here + aa2 * 99.0f, speed * kChargeFactor);
}

void MoveToPlayerPositionBoss::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
}

void MoveToPlayerPositionBoss::Refresh() {
    _player = engine::findObjectWithTag(tags::kPlayer);
    chk = false;
    tm = 0;
}

void MoveToPlayerPositionBoss::Die() {
    if (!objectopool) return;
    if (auto pool = ObjectPool::instance()) pool->PoolObject(*objectopool);
}

void MoveToPlayerPositionBoss::onFrame() {
    // With the player gone (it died) there is nobody to hunt: stand still.
    if (!_player) return;
    engine::Placement& place = placement();
    engine::Vec3 here = place.position();
    const engine::Vec3 target = _player->placement().position();
    const double now = engine::clock().time();
    const float speed = BossMoves::step(moveUnitsPerSecond);
    const float d = (target - here).length();
    if (!chk && d <= BossMoves::kLockDistance) {
        chk = true;  // locked on; this frame it holds
    } else if (!chk) {
        here = engine::moveTowards(here, target, speed);
        place.setPosition(here);
        aa2 = target - here;
        tm = now;
    } else if (tm + BossMoves::kHold < now) {
        place.setPosition(BossMoves::chargeStep(here, aa2, speed));
    }
    if (chk && now > tm + kStay) Die();
}

}  // namespace game

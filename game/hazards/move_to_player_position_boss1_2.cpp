/*
 * Drives the boss by choosing each frame what to aim at and whether to chase or charge. The caged
 * figure's stage, read from its MoveFromRunner, steers both choices. Chasing renews aa2 and tm,
 * which the hold and charge then use through the shared BossMoves helpers.
 */
#include "game/hazards/move_to_player_position_boss1_2.h"

#include "engine/engine.h"
#include "engine/scene/placement.h"
#include "game/core/object_pool.h"
#include "game/core/tags.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position_boss.h"

namespace game {

void MoveToPlayerPositionBoss1_2::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
    _cager = engine::findObjectWithTag(tags::kCagedFigure);
}

void MoveToPlayerPositionBoss1_2::Refresh() {
    _player = engine::findObjectWithTag(tags::kPlayer);
    chk = false;
    tm = 0;
}

void MoveToPlayerPositionBoss1_2::Die() {
    if (!objectopool) return;
    if (auto pool = ObjectPool::instance()) pool->PoolObject(*objectopool);
}

void MoveToPlayerPositionBoss1_2::onFrame() {
    // With the player gone (it died) there is nobody to hunt: stand still.
    if (!_player) return;
    // No caged figure in the scene counts as one at rest.
    int m = MoveFromRunner::kStopped;
    if (_cager) {
        if (auto run = _cager->findComponent<MoveFromRunner>()) m = run->move;
    }
    // At stage 3 the figure is no longer the aim, but it still counts as not at rest below, so the
    // boss chases the player without locking on.
    const bool figureRuns = m != MoveFromRunner::kStopped && m != 3;
    engine::Placement& place = placement();
    engine::Vec3 here = place.position();
    const engine::Vec3 player = _player->placement().position();
    const engine::Vec3 aim = figureRuns ? _cager->placement().position() : player;
    const double now = engine::clock().time();
    const float speed = BossMoves::step(moveUnitsPerSecond);
    const float d = (aim - here).length();

    const bool chase =
        (d > BossMoves::kLockDistance && !chk) || lives < 2 || m != MoveFromRunner::kStopped;
    if (chase) {
        here = engine::moveTowards(here, aim, speed);
        place.setPosition(here);
        aa2 = player - here;  // the charge always goes for the player
        tm = now;
        // If chk was already set, tm has just become now, so neither timed check below can pass in
        // this frame.
        if (!chk) return;
    } else {
        chk = true;
    }
    if (tm + BossMoves::kHold < now) place.setPosition(BossMoves::chargeStep(here, aa2, speed));
    // With the last chase at 10.0 s, the charge begins after 10.3 s and chk drops after 11.1 s,
    // letting the next frame choose afresh.
    if (chk && tm + kChargeEnd < now) chk = false;
}

}  // namespace game

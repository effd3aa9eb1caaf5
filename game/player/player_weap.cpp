/*
 * Runs the shield through fields of Score: Refresh stamps the time and refills shieldHP, onFrame
 * ends the shield on time or on lost strength, and Stop lowers the flag and hands the object to
 * the pool.
 */
#include "game/player/player_weap.h"

#include "engine/engine.h"
#include "game/core/object_pool.h"
#include "game/core/tags.h"
#include "game/run/score.h"

namespace game {

void PlayerWeap::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
}

void PlayerWeap::Refresh() {
    Score& score = *Score::instance();
    tm = engine::clock().time();
    score.isShield = true;
    stopped = false;
    score.shieldHP = kStrength;
}

void PlayerWeap::Stop() {
    Score::instance()->isShield = false;
    if (objectToPool) ObjectPool::instance()->PoolObject(*objectToPool);
    stopped = true;
}

void PlayerWeap::onFrame() {
    if (_player) placement().setPosition(_player->placement().position());
    // After Stop the flag is left alone until the next Refresh.
    if (stopped) return;
    Score& score = *Score::instance();
    if (engine::clock().time() > tm + kSeconds) {
        Stop();
        return;
    }
    score.isShield = true;
    if (score.shieldHP <= 0) Stop();
}

}  // namespace game

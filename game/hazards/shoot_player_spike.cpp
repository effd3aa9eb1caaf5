/*
 * Launches a pooled spike at the player and moves it each frame. `fire` activates the spike, puts
 * it on the shooter and hands over to SetAng, which fixes the course once from both positions.
 * From then on onFrame only repeats that course, so later moves of the player do not bend it.
 */
#include "game/hazards/shoot_player_spike.h"

#include <cmath>

#include "engine/engine.h"
#include "game/audio/music_audio_player.h"
#include "game/core/object_pool.h"
#include "game/core/tags.h"
#include "game/run/score.h"

namespace game {

engine::Vec2 ShootPlayerSpike::RotateVector(engine::Vec2 v, float angle) {
    const float a = angle * 0.017453292f;
    return {v.x * engine::math::cos(a) - v.y * engine::math::sin(a),
            v.x * engine::math::sin(a) + v.y * engine::math::cos(a)};
}

float ShootPlayerSpike::AngleBetweenVector2(engine::Vec2 vec1, engine::Vec2 vec2) {
    const engine::Vec2 d = vec2 - vec1;
    const float len = d.length();
    if (len == 0) return 0;
    // Rounding can push the ratio just past 1, where acos has no result, hence the clamp. acos
    // gives only 0 to 180, so y supplies the sign: from (0, 0) to (0, -2) it yields 90, returned
    // as -90.
    const float angle = engine::radToDeg(engine::math::acos(std::clamp(d.x / len, -1.0f, 1.0f)));
    return vec2.y < vec1.y ? -angle : angle;
}

void ShootPlayerSpike::fire(const engine::Ref<engine::SceneObject>& spikePref,
                            engine::SceneObject& shooter, float dir) {
    auto pool = ObjectPool::instance();
    if (!spikePref || !pool) return;
    auto spike = pool->GetObjectForType(spikePref->name(), false);
    if (!spike) return;  // the pool has no such item (it logged that)
    spike->setActive(true);
    spike->placement().setPosition(shooter.placement().position());
    if (auto shot = spike->findComponentInChildren<ShootPlayerSpike>()) {
        shot->firedBy = shooter;
        // Comes last because the aim is worked out from the position set above.
        shot->SetAng(dir);
    }
}

void ShootPlayerSpike::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
}

void ShootPlayerSpike::SetAng(float dir) {
    MusicAudioPlayer::PlayOneShotOfAny(onHitAudioClips);
    if (!_player) _player = engine::findObjectWithTag(tags::kPlayer);
    engine::Placement& place = placement();
    const engine::Vec3 here = place.position();
    if (!_player) {
        // Fired after the player is gone: no one to aim at, so it stays where it is.
        moveDirection = {};
        return;
    }
    _playerPos = _player->placement().position();
    const engine::Vec2 aim = RotateVector((_playerPos - here).xy(), dir);
    moveDirection = {aim.x, aim.y, 0};
    // The angle is that of the line from player to spike: with the player straight below it is 90,
    // so the rotation becomes 180.
    place.setRotation(AngleBetweenVector2(_playerPos.xy(), here.xy()) + 90);
}

void ShootPlayerSpike::Die() {
    if (!objectToPool) return;
    if (auto pool = ObjectPool::instance()) pool->PoolObject(*objectToPool);
}

void ShootPlayerSpike::onFrame() {
    engine::Placement& place = placement();
    const engine::Vec3 here = place.position();
    const float step =
        moveUnitsPerSecond * engine::clock().step() * Score::instance()->timeMultiplier;
    // The target is set anew ahead of the spike each frame, so it flies on past the point it was
    // aimed at.
    place.setPosition(engine::moveTowards(here, here + moveDirection, step));
}

}  // namespace game

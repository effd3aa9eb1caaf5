/*
 * Takes lives from an enemy when something with one of four tags touches it, with an immunity
 * window scaled by the score's time multiplier. onContact does the counting; a surviving hit only
 * plays the feedback, while the last one goes to OnDeath, which plays the same feedback and then
 * returns objectToPool to the pool.
 */
#include "game/hazards/pool_when_hit_object_with_tag_red.h"

#include "engine/engine.h"
#include "engine/physics/collider_2d.h"
#include "engine/scene/placement.h"
#include "game/audio/music_audio_player.h"
#include "game/core/object_pool.h"
#include "game/run/score.h"

namespace game {

void PoolWhenHitObjectWithTagRed::onContact(engine::Collider2D& other) {
    engine::SceneObject& hitter = other.object();
    if (!hitter.hasTag(hitTag) && !hitter.hasTag(hitTag3) && !hitter.hasTag(hitTag1) &&
        !hitter.hasTag(hitTag2))
        return;
    const double now = engine::clock().time();
    auto score = Score::instance();
    // Falls back to 1 without a Score or with a multiplier of zero or less, which keeps the
    // division below valid. A multiplier of 0.5 doubles the window.
    const float multiplier = score && score->timeMultiplier > 0 ? score->timeMultiplier : 1;
    // Immunity in game time stretches with slow motion: it is 0.3 s of play at any speed.
    if (!(tm + kImmunity / multiplier < now)) return;
    lives -= 1;
    tm = now;
    // An enemy that starts with 0 lives also dies on its first counted hit, at -1.
    if (lives <= 0) {
        OnDeath();
        return;
    }
    hitFeedback();
}

void PoolWhenHitObjectWithTagRed::hitFeedback() {
    MusicAudioPlayer::PlayOneShotOfAny(onHitAudioClips);
    if (onHitEffect) SpawnDamageEffect();
}

void PoolWhenHitObjectWithTagRed::OnDeath() {
    hitFeedback();
    if (!objectToPool) return;
    if (auto pool = ObjectPool::instance()) pool->PoolObject(*objectToPool);
}

void PoolWhenHitObjectWithTagRed::SpawnDamageEffect() {
    ObjectPool::ShowAt(onHitEffect, placement().position());
}

}  // namespace game

/*
 * Carries a hit from the touched enemy to the character. The two Interactable classes find
 * PlayerHealth on whatever touched them and call ApplyDamage or DoCage, which spend shield
 * strength, take a life or end the run. Lives are held by Score, while this class holds the
 * matching size, so onFrame compares the two counts to catch changes made elsewhere.
 */
#include "game/player/player_health.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio/music_audio_player.h"
#include "game/core/object_pool.h"
#include "game/core/tags.h"
#include "game/hazards/destroy_enemy.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"

namespace game {
namespace {

// An enemy without a DestroyEnemy component stays as it is.
void spendEnemy(engine::SceneObject& enemy) {
    if (auto destroy = enemy.findComponent<DestroyEnemy>()) destroy->Die();
}

}  // namespace

void PlayerHealth::onEnable() {
    hitPoints = AllGameController::instance()->maxLivesPlayer;
    _currentScale = 0;
    _scaleMultiplier = 1.0f / float(hitPoints);
}

void PlayerHealth::onBegin() {
    hitPoints = AllGameController::instance()->maxLivesPlayer;
    _isDead = false;
    engine::Vec3 s = placement().localScale();
    _initialScale = {s.x, s.y};
    _minimumScale = {kMinimumScale * s.x, kMinimumScale * s.y};
    tt = 0;
    Score::instance()->SetLives(hitPoints);
    _currentScale = 0;
    lastLives = hitPoints;
    _scaleMultiplier = 1.0f / float(hitPoints);
}

// ScaleDown lowers lastLives together with the score, so its own loss is not seen as a change
// here. Any other difference moves the size one step back, however many lives it spans.
void PlayerHealth::onFrame() {
    const int lives = Score::instance()->GetLives();
    if (lastLives != lives) {
        _currentScale -= _scaleMultiplier;
        applyScale();
    }
    lastLives = lives;
}

// Maps 0 to full size and 1 to the minimum. With four lives one hit gives 0.25, so a scale of 1
// becomes 0.9. The clamp keeps the size in that range even when extra lives push _currentScale
// below 0.
void PlayerHealth::applyScale() {
    const float t = std::clamp(_currentScale, 0.0f, 1.0f);
    placement().setLocalScale({_initialScale.x + (_minimumScale.x - _initialScale.x) * t,
                               _initialScale.y + (_minimumScale.y - _initialScale.y) * t, 0});
}

void PlayerHealth::SpawnDamageEffect() {
    ObjectPool::ShowAt(playerDamageEffect, placement().position());
}

void PlayerHealth::noteHurtBy(engine::SceneObject* by) {
    if (!by) return;
    // A template's copy carries the template's name on its root; its pieces have their own.
    const std::string& name = by->root().name();
    // Leaves one byte for the terminator, so at most 47 characters are kept.
    const std::size_t n = std::min(name.size(), sizeof _lastHurtBy - 1);
    std::memcpy(_lastHurtBy, name.data(), n);
    _lastHurtBy[n] = '\0';
}

void PlayerHealth::ApplyDamage(engine::SceneObject* by) {
    const double now = engine::clock().time();
    // Shielded and unshielded hits share this cooldown: after a hit counted at 10.0, the next one
    // counts only past 10.35.
    if (!(tt + kHitCooldown < now)) return;
    Score& score = *Score::instance();
    if (score.isShield) {
        ObjectPool::ShowAt(playerDamageEffects, placement().position());
        MusicAudioPlayer::PlayOneShotOfAny(onShieldHit);
        tt = now;
        noteHurtBy(by);
        score.shieldHP -= 1;
        return;
    }
    if (_isDead) return;
    noteHurtBy(by);
    MusicAudioPlayer::PlayOneShotOfAny(onHitAudioClips);
    MusicAudioPlayer::Vibrate(kHitVibration);
    SpawnDamageEffect();
    tt = now;
    score.PlayerGotHit = true;
    // The last life skips ScaleDown. With four lives, three hits bring _currentScale to 0.75 and
    // the fourth goes straight to OnDead.
    if (score.GetLives() < 2)
        OnDead();
    else
        ScaleDown();
}

void PlayerHealth::ScaleDown() {
    Score& score = *Score::instance();
    // ApplyDamage has already dealt with the shield; this guards direct calls.
    if (score.isShield) return;
    score.DescreaseLives();
    lastLives -= 1;
    _currentScale += _scaleMultiplier;
    if (_currentScale >= 1) {
        SpawnDamageEffect();
        OnDead();
        return;  // the character is gone
    }
    applyScale();
}

void PlayerHealth::OnDead() {
    _isDead = true;
    MusicAudioPlayer::Vibrate(kDeathVibration);
    Score& score = *Score::instance();
    if (score.timeMultiplier < score.ttime)
        score.AchieveNow(GPGSIds::achievement_tragedy_cause, 20);
    score.SetLives(0);
    GameStateController::instance()->OnGameOver();
    engine::destroy(object());
}

// Unlike ApplyDamage, this does not look at the cooldown, so a cage can close right after a hit.
void PlayerHealth::DoCage(engine::SceneObject* by) {
    Score& score = *Score::instance();
    if (score.isShield) return;
    noteHurtBy(by);
    if (auto renderer = findComponentInChildren<engine::SpriteRenderer>())
        renderer->sprite = engine::resources::loadSprite("Characters/skin_caged");
    // The character stays in the scene, so this flag is what makes later unshielded hits do
    // nothing.
    _isDead = true;
    MusicAudioPlayer::Vibrate(kDeathVibration);
    score.SetLives(0);
    GameStateController::instance()->OnGameOver();
    score.isCaged = true;
}

void PlayerDeathInteractable::Interact(engine::SceneObject& interacted) {
    auto health = interacted.findComponent<PlayerHealth>();
    // A toucher without PlayerHealth is ignored, and a cager is then not spent.
    if (!health) return;
    if (object().hasTag(tags::kCager)) {
        health->DoCage(&object());
        spendEnemy(object());
        return;
    }
    health->ApplyDamage(&object());
}

void PlayerDeathBothInteractable::Interact(engine::SceneObject& interacted) {
    auto health = interacted.findComponent<PlayerHealth>();
    if (!health) return;
    // The damage comes first, so the enemy's name is noted before Die runs on it.
    health->ApplyDamage(&object());
    spendEnemy(object());
}

}  // namespace game

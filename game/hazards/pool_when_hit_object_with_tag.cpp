/*
 * Turns contacts into lost lives or into one special reaction chosen by act. A contact with one of
 * the three hit tags is tried first and, when it counts, ends the handling; otherwise the hitter's
 * tag is matched against act. Lives and tm carry the state between contacts, and enabling and
 * disabling the component save and restore them for the next use from the pool.
 */
#include "game/hazards/pool_when_hit_object_with_tag.h"

#include "engine/engine.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/placement.h"
#include "game/audio/music_audio_player.h"
#include "game/core/extensions.h"
#include "game/core/object_pool.h"
#include "game/core/point_within_bounds.h"
#include "game/core/tags.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"

namespace game {

namespace {

// Does nothing for an unset reference or a scene without a pool, so a template that lacks
// objectToPool just stays in play.
void givePoolBack(const engine::Ref<engine::SceneObject>& obj) {
    if (!obj) return;
    if (auto pool = ObjectPool::instance()) pool->PoolObject(*obj);
}

void achieve(const std::string& id, int money) {
    if (auto score = Score::instance()) score->AchieveNow(id, money);
}

}  // namespace

// Lives must already be set when the object is activated, since this is the value onDisable puts
// back. Clearing tm keeps the immunity of an earlier use from shielding a re-used copy.
void PoolWhenHitObjectWithTag::onEnable() {
    _livesHandedOut = lives;
    tm = 0;
}

// The spike is looked up through the parents because the collider touched may sit on a child of
// it. The shooter may be recorded as this object or as the one given to the pool, so both are
// compared; a spike without a shooter counts as foreign.
bool PoolWhenHitObjectWithTag::ownShot(const engine::SceneObject& hitter) const {
    auto spike = hitter.findComponentInParent<ShootPlayerSpike>();
    if (!spike || !spike->firedBy) return false;
    const engine::SceneObject* by = spike->firedBy.get();
    return by == &object() || by == objectToPool.get();
}

void PoolWhenHitObjectWithTag::onContact(engine::Collider2D& other) {
    engine::SceneObject& hitter = other.object();
    const double now = engine::clock().time();
    // A spike leaves from inside its shooter: its own shots never hit it.
    const bool hitTagged =
        (hitter.hasTag(hitTag) || hitter.hasTag(hitTag2) || hitter.hasTag(hitTag3)) &&
        !ownShot(hitter);
    // A hit counted at 10.0 blocks one at 10.2 but not one at 10.3. A blocked hit is not dropped:
    // it goes on to the act reactions below.
    if (hitTagged && tm + kImmunity < now) {
        // Has to be judged before OnDeath takes the life away: 1 here means this hit is the last.
        if (lives <= 1) {
            // The way the last hit was dealt, first match only.
            if (hitter.hasTag(tags::kShield))
                achieve(GPGSIds::achievement_destroy_enemy_with_shield, 30);
            else if (hitter.hasTag(tags::kProjectile))
                achieve(GPGSIds::achievement_beat_enemy_with_projectile, 20);
            else if (hitter.hasTag(tags::kBullet))
                achieve(GPGSIds::achievement_shoot_them_selfs, 40);
            else if (hitter.hasTag(tags::kCager))
                achieve(GPGSIds::achievement_destroy_shooter_tower, 40);
        }
        OnDeath();
        tm = now;
        return;
    }
    // Each reaction needs both the hitter's tag and the matching act, so an enemy brushing a plain
    // enemy with act 0 changes nothing.
    if (hitter.hasTag(tags::kEnemy) && act == kSpeedUpToken)
        OnAct(kSpeedUpToken, hitter);
    else if (hitter.hasTag(tags::kEnemy) && act == kRemovedByEnemies)
        OnAct(kRemovedByEnemies, hitter);
    else if (hitter.hasTag(tags::kKey) && act == kCageOpenedByKey)
        OnAct(kCageOpenedByKey, hitter);
}

// With 3 lives, the first two calls only play the feedback and the third goes on to the pool and
// the achievements. The lives test comes before the hand-back because disabling this object resets
// lives to the handed-out value.
void PoolWhenHitObjectWithTag::OnDeath() {
    MusicAudioPlayer::PlayOneShotOfAny(onHitAudioClips);
    if (onHitEffect) SpawnDamageEffect();
    lives -= 1;
    if (lives > 0) return;
    givePoolBack(objectToPool);
    Score* score = Score::instance().get();
    if (!score) return;
    if (score->timeMultiplier < score->ttime)
        score->AchieveNow(GPGSIds::achievement_beat_enemy_in_slowmo, 15);
    if (entip == 1) score->AchieveNow(GPGSIds::achievement_beat_shooter_enemy, 20);
    if (entip == 2) score->AchieveNow(GPGSIds::achievement_beat_cager_enemy, 20);
}

void PoolWhenHitObjectWithTag::SpawnDamageEffect() {
    // A template the pool does not know gives none: the hit still counts, unseen.
    ObjectPool::ShowAt(onHitEffect, placement().position());
}

void PoolWhenHitObjectWithTag::OnAct(int which, engine::SceneObject& /*contacter*/) {
    switch (which) {
        case kSpeedUpToken:
            if (auto score = Score::instance()) {
                score->SpeedUpTime();
                score->AchieveNow(GPGSIds::achievement_speed_up_time, 20);
            }
            givePoolBack(objectToPool);
            // Just the first clip is played, and an empty list is silent.
            if (!onTickAudio.empty()) {
                if (auto player = MusicAudioPlayer::instance()) player->PlayOneShot(onTickAudio[0]);
            }
            break;
        case kRemovedByEnemies:
            givePoolBack(objectToPool);
            break;
        case kCageOpenedByKey:
            openCage();
            break;
        default:
            break;
    }
}

// Runs once per object: isspawnedbossshooter blocks a second opening and is set even if no enemy
// could be brought in. The key is used up and the runner carrying the cage has its move cleared
// before anything appears.
void PoolWhenHitObjectWithTag::openCage() {
    if (isspawnedbossshooter) return;
    if (auto controller = Boss1Controller::find()) controller->iskey = 0;  // the key is spent
    if (auto runner = findComponentInParent<MoveFromRunner>()) runner->move = 0;
    // The enemy the cage lets in, placed outside the view; a cage without one only opens.
    if (enemyObj) {
        if (auto pool = ObjectPool::instance()) {
            if (auto enemy = pool->GetObjectForType(enemyObj->name(), false)) {
                auto sprite = enemy->findComponentInChildren<engine::SpriteRenderer>(true);
                enemy->setActive(true);
                // An enemy without a sprite is treated as a point of size 0 when its place is
                // drawn.
                const float w = sprite ? Extensions::Width(*sprite) : 0;
                const float h = sprite ? Extensions::Height(*sprite) : 0;
                const engine::Vec2 at = PointWithinBounds::GetRandomWithoutBounds(w, h);
                enemy->placement().setPosition({at.x, at.y, 0});
            }
        }
    }
    isspawnedbossshooter = true;
    // The freed figure shows up where the cage was and starts its run.
    auto figure = engine::findObjectWithTag(tags::kCagedFigure);
    if (figure) {
        if (auto run = figure->findComponent<MoveFromRunner>()) run->move = 0;
        figure->placement().setPosition(placement().position());
    }
    // The cage goes off before the figure comes on, and the figure has its position and cleared
    // move by then, so it never appears at its old spot.
    object().setActive(false);
    if (figure) figure->setActive(true);
}

}  // namespace game

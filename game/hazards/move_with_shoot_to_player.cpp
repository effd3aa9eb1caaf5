/*
 * Runs a shooting enemy as a per-frame decision on ammo, distance and reload time. Creation or the
 * first Refresh records the starting ammo and loads the sprites, after which each frame either
 * moves the object, fires, or sends it out. The wait field ties volley and movement together: a
 * volley stamps it, and until two seconds have passed the object backs off. Firing only ever
 * lowers ammo, so once it reaches zero the leaving branch holds until Refresh restores the count.
 */
#include "game/hazards/move_with_shoot_to_player.h"

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/object_pool.h"
#include "game/core/tags.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/run/score.h"

namespace game {

float MoveWithShootToPlayer::GetScreenWidth() {
    return MoveFromRunner::GetScreenWidth();
}
float MoveWithShootToPlayer::GetScreenHeight() {
    return MoveFromRunner::GetScreenHeight();
}

// The starting ammo must be captured once, before any shot. A second capture on a re-used copy
// that had fired down from 5 to 2 would make 2 its full load from then on.
void MoveWithShootToPlayer::prepare() {
    if (_prepared) return;
    _prepared = true;
    initialammo = ammo;
    _look3 = engine::resources::loadSprite("Enemy/enemy3_");
    _look330 = engine::resources::loadSprite("Enemy/enemy330_");
    _look40 = engine::resources::loadSprite("Enemy/enemy4_0");
    _look41 = engine::resources::loadSprite("Enemy/enemy4_1");
    _lookBlade = engine::resources::loadSprite("Enemy/enemy_blade");
}

void MoveWithShootToPlayer::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
    prepare();
    wait = 0;
}

void MoveWithShootToPlayer::Refresh() {
    prepare();
    ammo = initialammo;
    if (type == 1) SetLook(_look3);
    if (type == 2) SetLook(_look330);
    if (type == 3) SetLook(_lookBlade);
}

void MoveWithShootToPlayer::SetLook(const engine::Sprite& look) {
    // A re-armed copy may still be inactive in the pool.
    if (auto renderer = object().findComponentInChildren<engine::SpriteRenderer>(true))
        renderer->sprite = look;
}

// Each call costs one round and does nothing at zero, so callers may ask for more shots than are
// left: with 1 round, a pair fires only its first spike.
void MoveWithShootToPlayer::MakeShoot(float dir) {
    if (ammo <= 0) return;
    --ammo;
    ShootPlayerSpike::fire(SpikePref, object(), dir);
}

void MoveWithShootToPlayer::onFrame() {
    // The player is gone (the run has ended): nothing to close in on or aim at.
    if (!_player) return;
    engine::Placement& place = placement();
    engine::Vec3 here = place.position();
    const engine::Vec3 p = _player->placement().position();
    const float dist = (here - p).length();
    const float w = GetScreenWidth(), h = GetScreenHeight();
    const float r = range();
    const double now = engine::clock().time();
    const bool ready = now > wait + kReloadSeconds;
    const float step =
        moveUnitsPerSecond * engine::clock().step() * Score::instance()->timeMultiplier;
    // Updates here along with the placement, so the exit test at the end of the frame sees the
    // position after this step.
    auto moveTo = [&](engine::Vec3 goal) {
        here = engine::moveTowards(here, goal, step);
        place.setPosition(here);
    };

    if (ammo > 0) {
        // w and h are half extents around a view centred on the origin, so this also holds within
        // half a unit of an edge, where the object moves in before firing even if the player is in
        // range.
        const bool outside = dist > r || here.x >= w - 0.5f || here.x <= 0.5f - w ||
                             here.y >= h - 0.5f || here.y <= 0.5f - h;
        if (outside && ready) {
            moveTo(p);
        } else if (ammo >= 3 && ready && dist < r) {
            if (type == 1 || type == 4) {
                MakeShoot(0);
                MakeShoot(5);
                MakeShoot(-5);
            } else if (type == 2 || type == 3) {
                MakeShoot(0);
            }
            // Starts the reload. With 5 rounds, type 1 fires three here and keeps 2, which leads
            // to the final pair; types 2 and 3 spend one per volley, going 5, 4, 3, 2.
            wait = now;
            if (type == 1) SetLook(ammo > 2 ? _look330 : _look40);
        } else if (ready && dist < r) {
            MakeShoot(0);
            MakeShoot(5);
            if (type == 1) {
                SetLook(_look41);
                wait = now;
            }
        } else {
            // Reloading: back off through the middle of the view, away from the player.
            moveTo({-p.x, -p.y, p.z});
        }
    } else {
        goout = 1;
        if (type == 1 || type == 3 || type == 4) {
            // The goal lies past the exit line at w + 2: with w = 9 it is x = 22 against a line at
            // 11, so the object crosses before it could come to rest.
            moveTo({2 * w + 4, -p.y, p.z});
        } else if (type == 2) {
            moveTo(p);
        }
    }

    if (goout == 1 && (here.x > w + 2 || here.x < -1 - w)) {
        goout = 0;
        if (auto destroy = object().findComponent<DestroyEnemy>()) {
            destroy->Die();
        } else if (auto pool = ObjectPool::instance()) {
            pool->PoolObject(object());  // a template without its removal still leaves play
        }
    }
}

}  // namespace game

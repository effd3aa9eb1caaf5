/*
 * Moves a tower up to the player, then has it fire spikes in bursts. A frame passes a row of
 * gates: shots left, a player, the reload time, then the walk. The first ring sets isit, which
 * cuts the walk out of later frames until onDisable clears it.
 */
#include "game/hazards/tower_shoot.h"

#include "engine/engine.h"
#include "game/core/tags.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/run/score.h"

namespace game {

float TowerShoot::GetScreenWidth() {
    return MoveFromRunner::GetScreenWidth();
}
float TowerShoot::GetScreenHeight() {
    return MoveFromRunner::GetScreenHeight();
}

void TowerShoot::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
    // Taken before a shot is spent, since Refresh restores ammo from it.
    initialammo = ammo;
    wait = 0;
}

void TowerShoot::onDisable() {
    Refresh();
    isit = false;
    wait = 0;
}

void TowerShoot::MakeShoot(float dir) {
    if (ammo <= 0) return;
    --ammo;
    ShootPlayerSpike::fire(SpikePref, object(), dir);
}

void TowerShoot::onFrame() {
    if (ammo <= 0) return;
    // The player is gone (the run has ended): nothing to walk up to or aim at.
    if (!_player) return;
    const double now = engine::clock().time();
    // This gate holds back the walk too; with wait at 0 it opens once the clock passes 2.
    if (now <= wait + kReloadSeconds) return;
    engine::Placement& place = placement();
    const engine::Vec3 here = place.position();
    if (!isit) {
        const engine::Vec3 p = _player->placement().position();
        const float w = GetScreenWidth(), h = GetScreenHeight();
        const bool outside = (here - p).length() > 2.5f || here.x >= w - 0.5f ||
                             here.x <= 0.5f - w || here.y >= h - 0.5f || here.y <= 0.5f - h;
        if (outside) {
            const float step =
                moveUnitsPerSecond * engine::clock().step() * Score::instance()->timeMultiplier;
            place.setPosition(engine::moveTowards(here, p, step));
            return;
        }
    }
    isit = true;
    // With 5 shots the ring fires 0, 90, 180, 270 and 45, and MakeShoot ignores the last two.
    for (float dir : kRing) MakeShoot(dir);
    wait = now;
}

}  // namespace game

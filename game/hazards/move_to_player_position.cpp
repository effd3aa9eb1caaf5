/*
 * Steps its object towards the player's current position each frame, at a speed scaled by the
 * score's time multiplier.
 */
#include "game/hazards/move_to_player_position.h"

#include "engine/engine.h"
#include "game/core/tags.h"
#include "game/run/score.h"

namespace game {

void MoveToPlayerPosition::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
}

void MoveToPlayerPosition::onFrame() {
    if (!_player) return;
    engine::Placement& place = placement();
    engine::Vec3 goal = _player->placement().position();
    // Keeps the enemy's own depth, so the whole step is spent in the x-y plane.
    goal.z = place.position().z;
    const float step =
        moveUnitsPerSecond * engine::clock().step() * Score::instance()->timeMultiplier;
    place.setPosition(engine::moveTowards(place.position(), goal, step));
}

}  // namespace game

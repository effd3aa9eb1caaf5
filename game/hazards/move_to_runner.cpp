/*
 * Chases the red runner that most recently came into play, falling back to the player when none is
 * active. The prey is chosen anew each frame from the list MoveFromRunner keeps.
 */
#include "game/hazards/move_to_runner.h"

#include "engine/engine.h"
#include "game/core/tags.h"
#include "game/hazards/move_from_runner.h"
#include "game/run/score.h"

namespace game {

void MoveToRunner::onCreate() {
    _player2 = engine::findObjectWithTag(tags::kPlayer);
}

void MoveToRunner::onFrame() {
    const auto& runners = MoveFromRunner::runnersInPlay();
    _player = nullptr;
    // Walks backwards because the newest runner is last; entries can be dead or inactive, so both
    // are checked.
    for (auto it = runners.rbegin(); it != runners.rend(); ++it) {
        if (*it && (*it)->activeInHierarchy()) {
            _player = *it;
            break;
        }
    }
    const engine::Ref<engine::SceneObject>& prey = _player ? _player : _player2;
    if (!prey) return;  // no runner, and the player is gone
    engine::Placement& place = placement();
    engine::Vec3 goal = prey->placement().position();
    goal.z = place.position().z;
    const float step =
        moveUnitsPerSecond * engine::clock().step() * Score::instance()->timeMultiplier;
    place.setPosition(engine::moveTowards(place.position(), goal, step));
}

}  // namespace game

/*
 * Chains walls through a single callback: SpawnShape lays out a wall and subscribes itself to that
 * wall's disabled notice, so the disable runs it again. OnStart has to create the directional
 * spawner first, since SpawnShape returns at once without it. The listener is held on one wall at
 * a time.
 */
#include "game/hazards/spawners/obstacle_spawner.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "game/player/action_on_disabled.h"

namespace game {

void ObstacleSpawner::OnStart() {
    _directionalSpawner = ObstacleDirectionalSpawnerFactory().Make(spawnDirection);
    // A direction the factory does not know lays out nothing; say so once, not per wall.
    if (!_directionalSpawner) {
        engine::log::error("No obstacle layout for this spawn direction");
        return;
    }
    SpawnShape();
}

bool ObstacleSpawner::IsGameOver() {
    return ActionOnDisabled::IsGameOver();
}

void ObstacleSpawner::SpawnShape() {
    if (IsGameOver() || !_directionalSpawner || !obstaclePrefab) return;
    engine::Ref<engine::SceneObject> obj;
    try {
        obj = _directionalSpawner->SpawnNew(obstaclePrefab->name());
    } catch (const ObjectPoolNotFound&) {
        return;
    }
    _current = obj;
    if (obj) obj->setActive(true);
    // Detach before the reference is cleared: afterwards the old wall could no longer be reached,
    // and its next disable would start a second chain.
    RemoveListener();
    _actionWhenDisabled = {};
    if (!obj) return;
    _actionWhenDisabled = obj->findComponent<ActionOnDisabled>();
    AddListener();
}

void ObstacleSpawner::AddListener() {
    if (_actionWhenDisabled)
        _actionWhenDisabled->onDisabled.add(this, &ObstacleSpawner::SpawnShape);
}

void ObstacleSpawner::RemoveListener() {
    if (_actionWhenDisabled)
        _actionWhenDisabled->onDisabled.remove(this, &ObstacleSpawner::SpawnShape);
}

}  // namespace game

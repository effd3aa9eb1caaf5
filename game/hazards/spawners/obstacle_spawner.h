#pragma once
// Keeps one wall in play for the whole run: each time the wall in play leaves (its removal
// notice), the next is laid out in the same moment, in the other direction. The chain ends at
// game over, when the spawner is switched off, when the scene has no pool (or the pool no such
// template), or when the template carries no removal notice.
#include <memory>

#include "engine/scene/settings.h"
#include "game/core/startable.h"
#include "game/hazards/obstacle_layout.h"

namespace game {

class ActionOnDisabled;

class ObstacleSpawner : public Startable {
public:
    static constexpr std::string_view kTypeName = "ObstacleSpawner";
    engine::Ref<engine::SceneObject> obstaclePrefab;  // a pool item's template
    ObstacleSpawnDirection spawnDirection = ObstacleSpawnDirection::Horizontal;

    static void describe(engine::Settings<ObstacleSpawner>& s) {
        s.field("obstaclePrefab", &ObstacleSpawner::obstaclePrefab)
            .field("spawnDirection", &ObstacleSpawner::spawnDirection);
    }

    void OnStart() override;
    void SpawnShape();

    // The wall in play, none before the first or after the chain ended without one.
    engine::Ref<engine::SceneObject> current() const { return _current; }

protected:
    void onDisable() override { RemoveListener(); }

private:
    static bool IsGameOver();
    void AddListener();
    void RemoveListener();

    std::unique_ptr<ObstacleDirectionSpawner> _directionalSpawner;
    engine::Ref<ActionOnDisabled> _actionWhenDisabled;
    engine::Ref<engine::SceneObject> _current;
};

}  // namespace game

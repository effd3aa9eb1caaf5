#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/spawners/points_spawner.h"

namespace game {

void registerHazardsComponents(engine::ComponentRegistry& registry) {
    registry.add<Boss1Controller>();
    registry.add<DestroyEnemy>();
    registry.add<MoveFromRunner>();
    registry.add<PointsSpawner>();
    registry.add<PointsSpawner2>();
}

}  // namespace game

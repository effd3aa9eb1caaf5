#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position.h"
#include "game/hazards/move_to_runner.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/hazards/tower_shoot.h"

namespace game {

void registerHazardsComponents(engine::ComponentRegistry& registry) {
    registry.add<Boss1Controller>();
    registry.add<DestroyEnemy>();
    registry.add<MoveFromRunner>();
    registry.add<MoveToPlayerPosition>();
    registry.add<MoveToRunner>();
    registry.add<MoveWithShootToPlayer>();
    registry.add<ShootPlayerSpike>();
    registry.add<TowerShoot>();
}

}  // namespace game

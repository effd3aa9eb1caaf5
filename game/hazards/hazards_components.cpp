#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position.h"
#include "game/hazards/move_to_player_position_boss.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/hazards/move_to_runner.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/pool_when_hit_object_with_tag.h"
#include "game/hazards/pool_when_hit_object_with_tag_boss.h"
#include "game/hazards/pool_when_hit_object_with_tag_red.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/hazards/spawners/enemy_spawner.h"
#include "game/hazards/spawners/points_spawner.h"
#include "game/hazards/tower_shoot.h"

namespace game {

void registerHazardsComponents(engine::ComponentRegistry& registry) {
    registry.add<Boss1Controller>();
    registry.add<DestroyEnemy>();
    registry.add<MoveFromRunner>();
    registry.add<PoolWhenHitObjectWithTag>();
    registry.add<PoolWhenHitObjectWithTagRed>();
    registry.add<PoolWhenHitObjectWithTagBoss>();
    registry.add<MoveToPlayerPositionBoss>();
    registry.add<MoveToPlayerPositionBoss1_2>();
    registry.add<PointsSpawner>();
    registry.add<PointsSpawner2>();
    registry.add<EnemySpawner>();
    registry.add<EnemySpawner2>();
    registry.add<MoveToPlayerPosition>();
    registry.add<MoveToRunner>();
    registry.add<MoveWithShootToPlayer>();
    registry.add<ShootPlayerSpike>();
    registry.add<TowerShoot>();
}

}  // namespace game

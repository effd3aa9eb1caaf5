/*
 * Adds the hazard components to the engine's registry in one pass: enemies, bosses, walls,
 * backdrop, spawners and shooters. The function keeps no state of its own and works only on the
 * registry handed in, so the caller decides when it runs. A new hazard component needs both its
 * header in the include list and an add call here.
 */
#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/hazards/apply_force_on_scale_complete.h"
#include "game/hazards/background_repeater.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/change_bg_scr.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_in_direction.h"
#include "game/hazards/move_to_player_position.h"
#include "game/hazards/move_to_player_position_boss.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/hazards/move_to_runner.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/obstacle_data.h"
#include "game/hazards/pool_when_hit_object_with_tag.h"
#include "game/hazards/pool_when_hit_object_with_tag_boss.h"
#include "game/hazards/pool_when_hit_object_with_tag_red.h"
#include "game/hazards/scale.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/hazards/spawn_projectile_on_scale_complete.h"
#include "game/hazards/spawners/enemy_spawner.h"
#include "game/hazards/spawners/obstacle_spawner.h"
#include "game/hazards/spawners/points_spawner.h"
#include "game/hazards/spawners/projectile_spawner.h"
#include "game/hazards/tower_shoot.h"

namespace game {

void registerHazardsComponents(engine::ComponentRegistry& registry) {
    // The boss world's flag, the boss itself and the hit handler on its body are separate
    // components, so each needs its own entry.
    registry.add<Boss1Controller>();
    registry.add<DestroyEnemy>();
    registry.add<MoveFromRunner>();
    registry.add<PoolWhenHitObjectWithTag>();
    registry.add<PoolWhenHitObjectWithTagRed>();
    registry.add<PoolWhenHitObjectWithTagBoss>();
    registry.add<MoveToPlayerPositionBoss>();
    registry.add<MoveToPlayerPositionBoss1_2>();
    // Walls, straight-line travel and the backdrop.
    registry.add<MoveInDirection>();
    // The movement classes behind MoveInDirection, such as MoveDirectionImpl, are not components
    // and therefore have no entry.
    registry.add<ObstacleData>();
    registry.add<ObstacleSpawner>();
    registry.add<BackgroundRepeater>();
    registry.add<ChangeBGscr>();
    registry.add<Scale>();
    registry.add<ApplyForceOnScaleComplete>();
    // This type has no header named after it in the list above, and the same goes for
    // Spawn360ProjectilesOnScaleComplete, PointsSpawner2 and EnemySpawner2.
    registry.add<ApplyForceTowardsPlayerOnScaleComplete>();
    registry.add<SpawnProjectileOnScaleComplete>();
    registry.add<Spawn360ProjectilesOnScaleComplete>();
    registry.add<ProjectileSpawner>();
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

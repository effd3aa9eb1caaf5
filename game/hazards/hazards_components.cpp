#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/hazards/apply_force_on_scale_complete.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/scale.h"
#include "game/hazards/spawn_projectile_on_scale_complete.h"
#include "game/hazards/spawners/projectile_spawner.h"

namespace game {

void registerHazardsComponents(engine::ComponentRegistry& registry) {
    registry.add<Boss1Controller>();
    registry.add<DestroyEnemy>();
    registry.add<MoveFromRunner>();
    registry.add<Scale>();
    registry.add<ApplyForceOnScaleComplete>();
    registry.add<ApplyForceTowardsPlayerOnScaleComplete>();
    registry.add<SpawnProjectileOnScaleComplete>();
    registry.add<Spawn360ProjectilesOnScaleComplete>();
    registry.add<ProjectileSpawner>();
}

}  // namespace game

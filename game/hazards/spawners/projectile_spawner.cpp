/*
 * Runs one endless routine from OnStart: an optional first delay, then wait, roll the chance and
 * perhaps place a pooled object. Each wait is drawn from the score at that moment. An unset
 * template or an unlisted name only skips a drop, while a destroyed pool ends the routine.
 */
#include "game/hazards/spawners/projectile_spawner.h"

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/placement.h"
#include "game/core/extensions.h"
#include "game/core/object_pool.h"
#include "game/core/point_within_bounds.h"
#include "game/run/score.h"

namespace game {

void ProjectileSpawner::OnStart() {
    startRoutine(SpawnShapes());
}

engine::Routine ProjectileSpawner::SpawnShapes() {
    if (minMaxTimeInitialDelay.x != 0 || minMaxTimeInitialDelay.y != 0)
        co_await engine::wait(
            engine::random().range(minMaxTimeInitialDelay.x, minMaxTimeInitialDelay.y));
    for (;;) {
        co_await engine::wait(GetNextSpawnTime());
        // The roll comes first, so a missing pool is noticed only in a round that would have
        // dropped something.
        if (engine::random().unit() <= chanceToSpawn && !SpawnPoint()) co_return;
    }
}

float ProjectileSpawner::GetNextSpawnTime() const {
    engine::Random& random = engine::random();
    // The routine can outlive the score object; the score then counts as 0 and the first band
    // applies.
    const int s = Score::IsDestroyed() ? 0 : Score::instance()->currentScore();
    // The middle band reaches below 0 with the default range: such waits end at the next frame.
    if (s <= 50) return random.range(minMaxTimeBetweenSpawns.x, minMaxTimeBetweenSpawns.y);
    // With the default 2 and 10 this draws between -3 and 1.
    if (s < 130) return random.range(minMaxTimeBetweenSpawns.x - 5, minMaxTimeBetweenSpawns.y - 9);
    if (s < 180) return float(random.rangeInt(2, 4));
    return float(random.rangeInt(0, 3));
}

bool ProjectileSpawner::SpawnPoint() {
    if (ObjectPool::IsDestroyed()) return false;
    if (!projectileSpawnerPrefab) return true;
    engine::Ref<engine::SceneObject> o =
        ObjectPool::instance()->GetObjectForType(projectileSpawnerPrefab->name(), false);
    if (!o) return true;  // the pool has said which name it lacks
    o->setActive(true);
    float w = 0, h = 0;
    if (auto renderer = o->findComponentInChildren<engine::SpriteRenderer>()) {
        w = Extensions::Width(*renderer);
        h = Extensions::Height(*renderer);
    }
    const engine::Vec2 at = PointWithinBounds::GetRandomWithinBounds(w, h);
    o->placement().setPosition({at.x, at.y, 0});
    return true;
}

}  // namespace game

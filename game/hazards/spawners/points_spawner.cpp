/*
 * Draws a pickup kind, takes the matching object from the pool, places it at random and subscribes
 * to its disabled notice, which starts a routine that waits and calls Spawn again. Kinds whose
 * score threshold is not met fall back to the plain points template. Game over is tested when the
 * notice arrives and again after the wait, so a run that ends in between places nothing.
 */
#include "game/hazards/spawners/points_spawner.h"

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/extensions.h"
#include "game/core/object_pool.h"
#include "game/core/point_within_bounds.h"
#include "game/player/action_on_disabled.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"

namespace game {

void PointsSpawnerBase::Spawn() {
    const int k = engine::random().rangeInt(0, _lastKind);
    Score& score = *Score::instance();
    const int s = score.currentScore();

    engine::Ref<engine::SceneObject>* chosen = &pointsPrefab;
    // Kind 5 stays a plain pickup at score 5 and becomes the life at 6. With a top of 24 a single
    // kind comes up once in 25 draws, the freeze with its two kinds twice.
    if (k == 5 && s >= 6) {
        chosen = &lifePrefab;
    } else if ((k == 10 || k == 15) && s >= 16) {
        chosen = &freezePrefab;
    } else if (k == 11 && s >= 16) {
        chosen = &shieldPrefab;
    } else if (k == 19 && s >= 26) {
        chosen = &boxPrefab;
    }
    // Overrides the drawn kind: a freeze drawn at score 101 gives way to the bronze coin.
    if (!bronzespawned && !score.PlayerGotHit && s >= 101) {
        chosen = &bronzePrefab;
        bronzespawned = true;
        if (_bronzeAchieves) score.AchieveNow(GPGSIds::achievement_one_live__one_love, 80);
    }

    // A template the scene left unset or its pool does not list ends the chain here; the
    // pool has said why.
    if (!*chosen) return;
    engine::Ref<engine::SceneObject> point =
        ObjectPool::instance()->GetObjectForType((*chosen)->name(), false);
    if (!point) return;

    // Comparing addresses tells which field was chosen, even if two fields hold the same template.
    if (chosen == &freezePrefab)
        point->placement().rotate(float(engine::random().rangeInt(0, 360) + 90));
    point->setActive(true);
    float w = 0, h = 0;
    if (auto renderer = point->findComponentInChildren<engine::SpriteRenderer>()) {
        w = Extensions::Width(*renderer);
        h = Extensions::Height(*renderer);
    }
    const engine::Vec2 at = PointWithinBounds::GetRandomWithinBounds(w, h);
    point->placement().setPosition({at.x, at.y, 0});
    AddEventOnPointCollected(*point);
}

void PointsSpawnerBase::PointsCollected() {
    if (IsGameOver()) return;
    startRoutine(SpawnAfterDelay());
}

engine::Routine PointsSpawnerBase::SpawnAfterDelay() {
    co_await engine::wait(delayBetweenSpawn);
    if (!IsGameOver()) Spawn();
}

bool PointsSpawnerBase::IsGameOver() {
    return ActionOnDisabled::IsGameOver();
}

void PointsSpawnerBase::AddEventOnPointCollected(engine::SceneObject& pointObj) {
    // Has to run before the reference is replaced, or the previous pickup would keep its listener
    // and trigger extra spawns when reused.
    RemoveListener();
    _pointsAction = pointObj.findComponent<ActionOnDisabled>();
    AddListener();
}

void PointsSpawnerBase::AddListener() {
    if (_pointsAction) _pointsAction->onDisabled.add(this, &PointsSpawnerBase::PointsCollected);
}

void PointsSpawnerBase::RemoveListener() {
    if (_pointsAction) _pointsAction->onDisabled.remove(this, &PointsSpawnerBase::PointsCollected);
}

}  // namespace game

#pragma once
// Now and then drops a launcher at a random point inside the view, for the whole run. The
// intervals shorten as the score rises and each ends in a drop only with a set chance.
//
// Unlike the other spawners it does not look at the end of the run: it keeps going through
// the game-over delay, and once the time scale is 0 only its waits of 0 or less still end.
// The sequence ends with the spawner's object, or quietly when the scene has no pool.
#include "engine/core/math.h"
#include "engine/scene/settings.h"
#include "engine/time/routine.h"
#include "game/core/startable.h"

namespace game {

class ProjectileSpawner : public Startable {
public:
    static constexpr std::string_view kTypeName = "ProjectileSpawner";
    engine::Ref<engine::SceneObject> projectileSpawnerPrefab;  // a pool item's template
    engine::Vec2 minMaxTimeBetweenSpawns{2, 10};
    engine::Vec2 minMaxTimeInitialDelay{0, 0};
    float chanceToSpawn = 0.5f;

    static void describe(engine::Settings<ProjectileSpawner>& s) {
        s.field("projectileSpawnerPrefab", &ProjectileSpawner::projectileSpawnerPrefab)
            .field("minMaxTimeBetweenSpawns", &ProjectileSpawner::minMaxTimeBetweenSpawns)
            .range(-3600, 3600)
            .field("minMaxTimeInitialDelay", &ProjectileSpawner::minMaxTimeInitialDelay)
            .range(0, 3600)
            .field("chanceToSpawn", &ProjectileSpawner::chanceToSpawn)
            .range(0, 1);
    }

    void OnStart() override;

private:
    engine::Routine SpawnShapes();
    float GetNextSpawnTime() const;
    // Places one launcher; false when the scene has no pool, which ends the sequence.
    bool SpawnPoint();
};

}  // namespace game

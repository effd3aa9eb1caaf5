#pragma once
// Keeps one pickup on the screen during a run: a coin most of the time, now and then (once the
// score allows) an extra life, a freeze, a shield or a box, and once per run a bronze coin for
// a player who has gone unhurt to score 101. The next pickup follows `delayBetweenSpawn`
// seconds of game time after the one in play leaves it, so a paused game places nothing.
//
// Every template carries an ActionOnDisabled on its root (without one the chain ends with
// that pickup) and a sprite renderer on itself or a child (its size keeps the pickup clear of
// the view's edges), and is an item of the scene's pool.
#include "engine/scene/settings.h"
#include "engine/time/routine.h"
#include "game/core/startable.h"

namespace game {

class ActionOnDisabled;

class PointsSpawnerBase : public Startable {
public:
    engine::Ref<engine::SceneObject> pointsPrefab;
    engine::Ref<engine::SceneObject> lifePrefab;
    engine::Ref<engine::SceneObject> freezePrefab;
    engine::Ref<engine::SceneObject> shieldPrefab;
    engine::Ref<engine::SceneObject> boxPrefab;
    engine::Ref<engine::SceneObject> bronzePrefab;
    float delayBetweenSpawn = 0.3f;

    static void describe(engine::Settings<PointsSpawnerBase>& s) {
        s.field("pointsPrefab", &PointsSpawnerBase::pointsPrefab)
            .field("lifePrefab", &PointsSpawnerBase::lifePrefab)
            .field("freezePrefab", &PointsSpawnerBase::freezePrefab)
            .field("shieldPrefab", &PointsSpawnerBase::shieldPrefab)
            .field("boxPrefab", &PointsSpawnerBase::boxPrefab)
            .field("bronzePrefab", &PointsSpawnerBase::bronzePrefab)
            .field("delayBetweenSpawn", &PointsSpawnerBase::delayBetweenSpawn)
            .range(0, 3600);
    }

    void OnStart() override { Spawn(); }
    // The pickup in play has left it: the next one is due.
    void PointsCollected();

protected:
    // `lastKind` is the top of the kind draw; `unlocksBronzeAchievement` whether the bronze
    // coin also unlocks its achievement.
    PointsSpawnerBase(int lastKind, bool unlocksBronzeAchievement)
        : _lastKind(lastKind), _bronzeAchieves(unlocksBronzeAchievement) {}

    void onDisable() override { RemoveListener(); }

private:
    void Spawn();
    engine::Routine SpawnAfterDelay();
    static bool IsGameOver();
    void AddEventOnPointCollected(engine::SceneObject& pointObj);
    void AddListener();
    void RemoveListener();

    const int _lastKind;
    const bool _bronzeAchieves;
    bool bronzespawned = false;
    engine::Ref<ActionOnDisabled> _pointsAction;
};

class PointsSpawner : public PointsSpawnerBase {
public:
    static constexpr std::string_view kTypeName = "PointsSpawner";
    PointsSpawner() : PointsSpawnerBase(24, true) {}
    static void describe(engine::Settings<PointsSpawner>& s) { s.inherit<PointsSpawnerBase>(); }
};

class PointsSpawner2 : public PointsSpawnerBase {
public:
    static constexpr std::string_view kTypeName = "PointsSpawner2";
    PointsSpawner2() : PointsSpawnerBase(22, false) {}
    static void describe(engine::Settings<PointsSpawner2>& s) { s.inherit<PointsSpawnerBase>(); }
};

}  // namespace game

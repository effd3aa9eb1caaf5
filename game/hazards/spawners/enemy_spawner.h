#pragma once
// Keeps one chain of enemies going through a run: a random wait, one enemy (or a runner pair:
// a fleeing red runner and the chaser that hunts it), and when the enemy it listens to leaves
// play, the next wait. Waits shrink and the mix hardens as the score rises. EnemySpawner
// serves world 0 and the boss world, EnemySpawner2 world 2; they differ only in their tables.
//
// Every template is an item of the scene's pool and carries a sprite renderer on itself or a
// child (its size puts the enemy just outside the view). The one listened to (single enemies,
// the chaser of a pair) carries an ActionOnDisabled on its root, or the chain ends with it.
// The plain enemy carries MoveToPlayerPosition and PoolWhenHitObjectWithTag (on it or a
// child), the chaser MoveToRunner and PoolWhenHitObjectWithTag, the shooter and the blade
// MoveWithShootToPlayer, the visiting boss MoveToPlayerPositionBoss.
#include <array>

#include "engine/core/math.h"
#include "engine/resources/resources.h"
#include "engine/scene/settings.h"
#include "engine/time/routine.h"
#include "game/core/startable.h"

namespace game {

class ActionOnDisabled;

class EnemySpawnerBase : public Startable {
public:
    // The plain enemy's looks; the others are kinds of their own templates.
    enum Kind { kBasic, kEnemy11, kEnemy2, kEnemy330, kEnemy4, kShooter, kBlade, kTower, kBoss };

    engine::Ref<engine::SceneObject> enemyPrefab;
    engine::Ref<engine::SceneObject> enemyPrefab5;
    engine::Ref<engine::SceneObject> enemyRunner;
    engine::Ref<engine::SceneObject> redRunner;
    engine::Vec2 minMaxSpawnDelay;

    void OnStart() override;

protected:
    explicit EnemySpawnerBase(int enemy2Lives) : _enemy2Lives(enemy2Lives) {}

    void onCreate() override;
    void onDisable() override { RemoveListener(); }

    // The kind of a single spawn at score s, with its side effects (the boss's flag).
    virtual Kind chooseKind(int s) = 0;
    // The template of a kind that is not a plain-enemy look.
    virtual engine::Ref<engine::SceneObject> templateOf(Kind kind) const = 0;
    // The replaced delay after a removal for a score above 50.
    virtual float removalDelay(int s) const = 0;
    // Whether the draw r (0 to 3) makes a runner pair.
    virtual bool makesRunnerPair(int r) const = 0;
    // The chaser's look over the basic one, at score s.
    virtual Kind chaserKind(int s) = 0;
    // After a shooter's Refresh.
    virtual void armShooter(engine::SceneObject&) {}

    static bool isPlain(Kind kind) { return kind <= kEnemy4; }

private:
    engine::Routine SpawnAfterDelay(float delay);
    void OnEnemyRemovedFromGame();
    void Spawn();
    void SpawnRun();
    // Sprite, chase speed (of MoveToPlayerPosition or, for a chaser, MoveToRunner) and lives.
    void applyLook(engine::SceneObject& enemy, Kind look, bool chaser) const;
    void listenTo(engine::SceneObject& enemy);
    void AddListener();
    void RemoveListener();

    const int _enemy2Lives;
    engine::Ref<ActionOnDisabled> _enemyAction;
    // The looks' sprites, loaded with the scene: a look first seen in play would otherwise
    // read and decode its file then.
    std::array<engine::Sprite, kEnemy4 + 1> _lookSprites;
};

class EnemySpawner : public EnemySpawnerBase {
public:
    static constexpr std::string_view kTypeName = "EnemySpawner";
    static constexpr int kShotsInTheBossWorld = 4;

    engine::Ref<engine::SceneObject> bossPrefab;

    EnemySpawner() : EnemySpawnerBase(1) {}

    static void describe(engine::Settings<EnemySpawner>& s) {
        s.field("enemyPrefab", &EnemySpawner::enemyPrefab)
            .field("enemyPrefab5", &EnemySpawner::enemyPrefab5)
            .field("bossPrefab", &EnemySpawner::bossPrefab)
            .field("enemyRunner", &EnemySpawner::enemyRunner)
            .field("redRunner", &EnemySpawner::redRunner)
            .field("minMaxSpawnDelay", &EnemySpawner::minMaxSpawnDelay)
            .range(-3600, 3600);
    }

protected:
    Kind chooseKind(int s) override;
    engine::Ref<engine::SceneObject> templateOf(Kind kind) const override;
    float removalDelay(int s) const override;
    bool makesRunnerPair(int r) const override;
    Kind chaserKind(int s) override;
    void armShooter(engine::SceneObject& shooter) override;

private:
    bool bossspawned = false;
};

class EnemySpawner2 : public EnemySpawnerBase {
public:
    static constexpr std::string_view kTypeName = "EnemySpawner2";

    engine::Ref<engine::SceneObject> enemyTower;
    engine::Ref<engine::SceneObject> enemyBlade;

    EnemySpawner2() : EnemySpawnerBase(2) {}

    static void describe(engine::Settings<EnemySpawner2>& s) {
        s.field("enemyPrefab", &EnemySpawner2::enemyPrefab)
            .field("enemyPrefab5", &EnemySpawner2::enemyPrefab5)
            .field("enemyTower", &EnemySpawner2::enemyTower)
            .field("enemyRunner", &EnemySpawner2::enemyRunner)
            .field("enemyBlade", &EnemySpawner2::enemyBlade)
            .field("redRunner", &EnemySpawner2::redRunner)
            .field("minMaxSpawnDelay", &EnemySpawner2::minMaxSpawnDelay)
            .range(-3600, 3600);
    }

protected:
    Kind chooseKind(int s) override;
    engine::Ref<engine::SceneObject> templateOf(Kind kind) const override;
    float removalDelay(int s) const override;
    bool makesRunnerPair(int r) const override { return r == 2; }
    Kind chaserKind(int s) override { return s >= 16 ? kEnemy330 : kBasic; }

private:
    // From score 121 a spawn may be re-drawn among the hard kinds.
    static Kind lateMix(Kind choice, int s);
};

}  // namespace game

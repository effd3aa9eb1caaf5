/*
 * Spawns enemies one link at a time: OnStart begins a SpawnAfterDelay routine, which ends in Spawn
 * or SpawnRun, and both finish by listening to the new enemy's ActionOnDisabled. When that is
 * raised, OnEnemyRemovedFromGame starts the next routine. The base class owns this loop and
 * dresses the pooled enemies, while the two spawners below answer its virtual questions about
 * kinds, templates and delays from random draws and the current score. A spawn that finds no
 * template listens to nothing new and starts no wait, so the loop stops there.
 */
#include "game/hazards/spawners/enemy_spawner.h"

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "game/core/extensions.h"
#include "game/core/object_pool.h"
#include "game/core/point_within_bounds.h"
#include "game/hazards/move_to_player_position.h"
#include "game/hazards/move_to_player_position_boss.h"
#include "game/hazards/move_to_runner.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/pool_when_hit_object_with_tag.h"
#include "game/player/action_on_disabled.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"

namespace game {

namespace {

struct Look {
    const char* sprite;
    float speed;
    int lives;  // enemy2_'s is the spawner's own
};

// Indexed by Kind, as is _lookSprites: the rows must keep the order kBasic to kEnemy4, or an enemy
// gets another one's sprite, speed and lives.
constexpr Look kLooks[] = {
    {"Enemy/enemy1_", 1.5f, 1},   {"Enemy/enemy11_", 1.5f, 1}, {"Enemy/enemy2_", 1.0f, 1},
    {"Enemy/enemy330_", 2.0f, 1}, {"Enemy/enemy4", 1.4f, 2},
};

int score() {
    return Score::instance()->currentScore();
}

// Both ends can be drawn: whole(0, 3) has four outcomes. The odds in the tables below rest on
// this.
int whole(int a, int b) {
    return engine::random().rangeInt(a, b);
}

// The sprite's size on the first renderer of the object or its children; none counts as 0.
engine::Vec2 spriteSize(engine::SceneObject& o) {
    auto renderer = o.findComponentInChildren<engine::SpriteRenderer>(true);
    if (!renderer) return {};
    return {Extensions::Width(*renderer), Extensions::Height(*renderer)};
}

engine::Ref<engine::SceneObject> take(const engine::Ref<engine::SceneObject>& original) {
    // A template the scene left unset reads as one the pool does not list.
    if (!original) return {};
    return ObjectPool::instance()->GetObjectForType(original->name(), false);
}

}  // namespace

// The delay drawn first stands up to score 50. After that it is replaced: with a range of 10 to
// 20, scores 51 to 99 draw from 5 to 10 and scores 100 to 149 from 4 to 5. From 150 on the
// configured range no longer matters.
void EnemySpawnerBase::OnStart() {
    const engine::Vec2 range = minMaxSpawnDelay;
    float d = engine::random().range(range.x, range.y);
    const int s = score();
    if (s >= 180)
        d = float(whole(0, 2));
    else if (s >= 150)
        d = float(whole(1, 4));
    else if (s >= 100)
        d = engine::random().range(range.x - 6, range.y - 15);
    else if (s >= 51)
        d = engine::random().range(range.x - 5, range.y - 10);
    startRoutine(SpawnAfterDelay(d));
}

void EnemySpawnerBase::OnEnemyRemovedFromGame() {
    // The scene is closing.
    if (!ObjectPool::instance()) return;
    float d = engine::random().range(minMaxSpawnDelay.x, minMaxSpawnDelay.y);
    const int s = score();
    // Up to score 50 the configured range holds; above it each spawner has its own table, unlike
    // the first wait in OnStart, which both share.
    if (s >= 51) d = removalDelay(s);
    startRoutine(SpawnAfterDelay(d));
}

// The choice between a pair and a single enemy is made after the wait, and the kind follows the
// score at that time, not the score when the wait began.
engine::Routine EnemySpawnerBase::SpawnAfterDelay(float delay) {
    co_await engine::wait(delay);
    if (makesRunnerPair(whole(0, 3)))
        SpawnRun();
    else
        Spawn();
}

void EnemySpawnerBase::onCreate() {
    for (std::size_t i = 0; i < _lookSprites.size(); ++i)
        _lookSprites[i] = engine::resources::loadSprite(kLooks[i].sprite);
}

// Writes sprite, speed and lives together, so a re-used enemy keeps none of these from its last
// time in play. A component that isn't found is passed over. The look must be one of the plain
// kinds, since it indexes both tables.
void EnemySpawnerBase::applyLook(engine::SceneObject& enemy, Kind look, bool chaser) const {
    const Look& l = kLooks[look];
    if (auto renderer = enemy.findComponentInChildren<engine::SpriteRenderer>(true))
        renderer->sprite = _lookSprites[look];
    if (chaser) {
        if (auto move = enemy.findComponent<MoveToRunner>()) move->moveUnitsPerSecond = l.speed;
    } else if (auto move = enemy.findComponent<MoveToPlayerPosition>()) {
        move->moveUnitsPerSecond = l.speed;
    }
    if (auto hits = enemy.findComponentInChildren<PoolWhenHitObjectWithTag>(true))
        hits->lives = look == kEnemy2 ? _enemy2Lives : l.lives;
}

void EnemySpawnerBase::Spawn() {
    const Kind kind = chooseKind(score());
    engine::Ref<engine::SceneObject> enemy = take(isPlain(kind) ? enemyPrefab : templateOf(kind));
    // A template missing from the pool ends the chain; the pool has said why.
    if (!enemy) return;
    if (isPlain(kind)) {
        applyLook(*enemy, kBasic, false);
        applyLook(*enemy, kind, false);
    } else if (kind == kShooter || kind == kBlade) {
        if (auto shooter = enemy->findComponent<MoveWithShootToPlayer>()) shooter->Refresh();
        // After Refresh, so that the ammo set here is the value that stays.
        armShooter(*enemy);
    } else if (kind == kBoss) {
        if (auto boss = enemy->findComponent<MoveToPlayerPositionBoss>()) boss->Refresh();
    }
    enemy->setActive(true);
    // Measured only once the look is on, because the size comes from the sprite shown and decides
    // how far out the enemy is placed.
    const engine::Vec2 size = spriteSize(*enemy);
    const engine::Vec2 at = PointWithinBounds::GetRandomWithoutBounds(size.x, size.y);
    enemy->placement().setPosition({at.x, at.y, 0});
    listenTo(*enemy);
}

// Both are taken before either is activated, so a missing chaser can still send the runner back
// unseen. A missing runner doesn't stop the chaser, which then comes alone and keeps the chain
// going.
void EnemySpawnerBase::SpawnRun() {
    engine::Ref<engine::SceneObject> runner = take(redRunner);
    engine::Ref<engine::SceneObject> chaser = take(enemyRunner);
    if (!chaser) {
        // Without its hunter the runner is not put in play.
        if (runner) ObjectPool::instance()->PoolObject(*runner);
        return;
    }
    applyLook(*chaser, kBasic, true);
    const Kind look = chaserKind(score());
    if (look != kBasic) applyLook(*chaser, look, true);
    if (runner) runner->setActive(true);
    chaser->setActive(true);
    const engine::Vec2 size = spriteSize(*chaser);
    const engine::Vec2 p = PointWithinBounds::GetRandomWithoutBounds(size.x, size.y);
    // The chaser starts 2 units further out to the side than its prey.
    const float chaserX = p.x > 0 ? p.x + 2 : p.x - 2;
    // A p.x of 6 puts the chaser at 8, and -6 puts it at -8; 0 counts as the left side. Both
    // objects keep their own z, while Spawn sets z to 0.
    chaser->placement().setPosition({chaserX, p.y, chaser->placement().position().z});
    if (runner) runner->placement().setPosition({p.x, p.y, runner->placement().position().z});
    // Only the chaser carries the chain on; the runner leaving play starts no wait.
    listenTo(*chaser);
}

void EnemySpawnerBase::listenTo(engine::SceneObject& enemy) {
    // Has to come before _enemyAction is replaced, since it unsubscribes from the enemy held
    // there. Otherwise the former enemy, used again from the pool, could start a second chain when
    // it leaves.
    RemoveListener();
    _enemyAction = enemy.findComponent<ActionOnDisabled>();
    AddListener();
}

void EnemySpawnerBase::AddListener() {
    if (_enemyAction) _enemyAction->onDisabled.add(this, &EnemySpawnerBase::OnEnemyRemovedFromGame);
}

void EnemySpawnerBase::RemoveListener() {
    if (_enemyAction)
        _enemyAction->onDisabled.remove(this, &EnemySpawnerBase::OnEnemyRemovedFromGame);
}

// --- EnemySpawner: world 0 and the boss world ---

EnemySpawner::Kind EnemySpawner::chooseKind(int s) {
    Kind kind = kBasic;
    // Six equal draws, each with its own score threshold; the boss and the level rule below may
    // still replace the result.
    switch (whole(0, 5)) {
        case 0:
            if (s <= 120) {
                kind = whole(0, 2) == 1 ? kEnemy11 : kBasic;
            } else {
                // Past 120 this case gives a shooter in 8 of 15 draws, enemy330_ in 4 and the
                // basic look in 3, as the next line overrides one result in five.
                kind = whole(0, 2) == 1 ? kEnemy330 : kShooter;
                if (whole(0, 4) == 2) kind = kBasic;
            }
            break;
        case 1:
            if (s <= 120)
                kind = kEnemy2;
            else
                kind = whole(0, 1) == 1 ? kEnemy330 : kShooter;
            break;
        case 2:
            kind = s <= 25 ? kBasic : kEnemy330;
            break;
        case 3:
            if (s <= 90)
                kind = kEnemy2;
            else
                kind = whole(0, 1) == 1 ? kShooter : kEnemy330;
            break;
        case 4:
            kind = s <= 35 ? kBasic : kShooter;
            break;
        default:
            kind = s <= 35 ? kBasic : kEnemy4;
            break;
    }
    // The flag lets this happen once per spawner: the first single spawn at 151 or more becomes
    // the boss, whatever was drawn.
    if (!bossspawned && s >= 151) {
        kind = kBoss;
        bossspawned = true;
        Score::instance()->AchieveNow(GPGSIds::achievement_meet_boss_of_first_world, 30);
    }
    // Stands last so that it overrides the draws above: on level 1 each single spawn is a shooter.
    if (Score::instance()->levelNumber == 1) kind = kShooter;
    return kind;
}

engine::Ref<engine::SceneObject> EnemySpawner::templateOf(Kind kind) const {
    // Besides the boss, the shooter is the one kind chosen here that isn't a plain look, so the
    // rest maps to enemyPrefab5.
    return kind == kBoss ? bossPrefab : enemyPrefab5;
}

// Whole seconds, asked for from score 51 on: 3 to 10 at first, 0 to 2 from 180.
float EnemySpawner::removalDelay(int s) const {
    if (s >= 180) return float(whole(0, 2));
    if (s >= 150) return float(whole(0, 3));
    if (s >= 100) return float(whole(1, 5));
    return float(whole(3, 10));
}

bool EnemySpawner::makesRunnerPair(int r) const {
    // The boss world has no runner pairs.
    return r == 2 && Score::instance()->levelNumber != 1;
}

EnemySpawner::Kind EnemySpawner::chaserKind(int s) {
    // Of seven draws, 0 and 6 fall to the basic look. Below score 26 draws 3 and 4 join them,
    // which makes it four in seven.
    switch (whole(0, 6)) {
        case 1:
        case 5:
            return kEnemy11;
        case 2:
            return kEnemy2;
        case 3:
            return s >= 26 ? kEnemy330 : kBasic;
        case 4:
            return s >= 26 ? kEnemy4 : kBasic;
        default:
            return kBasic;
    }
}

void EnemySpawner::armShooter(engine::SceneObject& shooter) {
    // On other levels the ammo stays as Refresh left it.
    if (Score::instance()->levelNumber != 1) return;
    if (auto move = shooter.findComponent<MoveWithShootToPlayer>())
        move->ammo = kShotsInTheBossWorld;
}

// --- EnemySpawner2: world 2 ---

EnemySpawner2::Kind EnemySpawner2::lateMix(Kind choice, int s) {
    // Up to 120 the caller's choice passes through. Above that it is dropped for a new draw:
    // shooter two times in five, and blade, enemy330_ and basic once in five each.
    if (s <= 120) return choice;
    const int r = whole(0, 3);
    Kind kind = r == 2 ? kBlade : r == 1 ? kEnemy330 : kShooter;
    if (whole(0, 4) == 2) kind = kBasic;
    return kind;
}

EnemySpawner2::Kind EnemySpawner2::chooseKind(int s) {
    // Eight equal draws. The blade can come from score 11, the shooter and enemy4 from 16,
    // enemy330_ from 26 and the tower from 56; until then their cases give the basic enemy.
    switch (whole(0, 7)) {
        case 0: {
            const int r = whole(0, 2);
            if (r == 1) return kEnemy11;
            if (r == 2) return kBasic;
            return lateMix(kBasic, s);
        }
        case 1: {
            if (s <= 120) return kEnemy2;
            const int r = whole(0, 2);
            if (r == 2) return kBlade;
            if (r == 1) return kEnemy330;
            return lateMix(kBasic, s);
        }
        case 2:
            return s >= 26 ? kEnemy330 : kBasic;
        case 3:
            if (s <= 90) return kEnemy2;
            if (whole(0, 1) == 1) return kShooter;
            // From 91 to 120 this leaves an even split of shooter and enemy330_; later the second
            // half goes through the re-draw.
            return lateMix(kEnemy330, s);
        case 4:
            return s >= 16 ? kShooter : kBasic;
        case 5:
            return s >= 16 ? kEnemy4 : kBasic;
        case 6:
            return s >= 56 ? kTower : kBasic;
        default:
            return s >= 11 ? kBlade : kBasic;
    }
}

engine::Ref<engine::SceneObject> EnemySpawner2::templateOf(Kind kind) const {
    if (kind == kTower) return enemyTower;
    if (kind == kBlade) return enemyBlade;
    return enemyPrefab5;
}

// Shorter than EnemySpawner's table in each band: 3 to 8 seconds from score 51, and 0 or 1 from
// 180.
float EnemySpawner2::removalDelay(int s) const {
    if (s >= 180) return float(whole(0, 1));
    if (s >= 150) return float(whole(1, 2));
    if (s >= 100) return float(whole(1, 4));
    return float(whole(3, 8));
}

}  // namespace game

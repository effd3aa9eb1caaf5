// Shooters and towers in whole worlds, on the real scene files with their spawners running and a
// fixed seed: a shooter placed as a spawner places it fires every spike and leaves to the right,
// and a tower that has been given back comes out of its pool again ready to fire.
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/tower_shoot.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace world0_shooters_test {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::testing::Stage;

constexpr int kWorld0Scene = 2;
constexpr int kWorld2Scene = 4;

Stage::Options seeded(std::uint64_t seed) {
    Stage::Options options;
    options.seed = seed;
    return options;
}

bool givenBack(const SceneObject& o) {
    return !o.activeSelf() && o.parent() == &ObjectPool::instance()->object();
}

// A copy from the scene's pool set up as the wave spawner sets up a shooter, just outside the
// top of the view.
SceneObject& bringAbove(const std::string& name, float x) {
    auto o = ObjectPool::instance()->GetObjectForType(name, false);
    if (!o) throw std::logic_error("no " + name + " in the pool");
    if (auto s = o->findComponent<MoveWithShootToPlayer>()) s->Refresh();
    o->setActive(true);
    o->placement().setPosition({x, MoveFromRunner::GetScreenHeight() + 0.4f, 0});
    return *o;
}

TEST(World0Shooters, AShooterAmongTheWorldsEnemiesFiresAllItsSpikesAndLeavesToTheRight) {
    Stage stage(seeded(5));
    testing::startGameIn(stage, kWorld0Scene);
    stage.runFor(3);
    SceneObject& shooter = bringAbove("EnemyShooter", -1);
    auto& shots = *shooter.findComponent<MoveWithShootToPlayer>();
    const float w = MoveFromRunner::GetScreenWidth();
    int fired = 0, last = shots.ammo;
    float lastX = 0;
    for (int frame = 0; frame < 25 * 60 && shooter.activeSelf(); ++frame) {
        // Lives topped up: the still character outlasts the walkers that reach it meanwhile.
        if (frame % 60 == 0) Score::instance()->SetLives(3);
        lastX = shooter.placement().position().x;
        stage.frame();
        if (shots.ammo < last) fired += last - shots.ammo;
        last = shots.ammo;
    }
    ASSERT_FALSE(GameStateController::instance()->isGameOver());
    EXPECT_EQ(fired, 5);
    EXPECT_TRUE(givenBack(shooter));
    EXPECT_GT(lastX, w + 1.9f);  // gone at the right side, not hit on the way
}

TEST(World0Shooters, AWorld2TowerTakenFromItsPoolASecondTimeWalksInAndFiresAgain) {
    Stage stage(seeded(5));
    // World 2 is crowded: the bot dodges, so that the run lasts both of the tower's rounds.
    stage.engine().addSystem<app::Autopilot>();
    testing::startGameIn(stage, kWorld2Scene);
    stage.runFor(1);
    SceneObject& tower = bringAbove("EnemyTower", 0.5f);
    auto& gun = *tower.findComponent<TowerShoot>();
    const int shots = gun.ammo;
    auto playRound = [&](double seconds) {
        int fired = 0, last = gun.ammo;
        for (int frame = 0; frame < seconds * 60 && tower.activeSelf(); ++frame) {
            if (frame % 60 == 0) Score::instance()->SetLives(3);
            stage.frame();
            if (gun.ammo < last) fired += last - gun.ammo;  // given back, it is re-armed
            last = gun.ammo;
        }
        return fired;
    };
    EXPECT_EQ(playRound(25), shots);
    ASSERT_TRUE(givenBack(tower));  // its twenty seconds are over
    // The pool's other towers ahead of it are taken and handed back untouched, so that the next
    // tower handed out is this one.
    ObjectPool& pool = *ObjectPool::instance();
    std::vector<engine::Ref<SceneObject>> ahead;
    for (auto o = pool.GetObjectForType("EnemyTower", false); o.get() != &tower;
         o = pool.GetObjectForType("EnemyTower", false))
        ahead.push_back(o);
    pool.PoolObject(tower);
    for (auto& o : ahead) pool.PoolObject(*o);
    ASSERT_EQ(&bringAbove("EnemyTower", -0.5f), &tower);
    EXPECT_EQ(gun.ammo, shots);
    EXPECT_GT(playRound(10), 0) << "the re-used tower fired nothing";
    ASSERT_FALSE(GameStateController::instance()->isGameOver());
}

}  // namespace
}  // namespace world0_shooters_test
}  // namespace game

#pragma once
// Enemies as the game has them: a world's real scene without its spawners, signed in to the
// games service so that achievement requests show, and copies of the scene's own templates taken
// from its pool and set up as the wave spawners do. The player stands still unless a test moves
// it.
//
// `EnemyRig` is the older hand-built fixture: a spike template of its own and bare components,
// for the few cases no shipped template has.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/scene/template_library.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position_boss.h"
#include "game/hazards/move_with_shoot_to_player.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game::testing {


struct WorldEnemies {
    engine::testing::Stage stage;
    float w = 0, h = 0;  // half the view

    explicit WorldEnemies(int buildIndex = kWorld0) {
        startQuietGameIn(stage, buildIndex);
        engine::LocalGamesService& service = *engine::localGamesService();
        service.setRefuseSignIn(false);
        service.setAutoAnswer(true);
        service.signIn({});
        stage.frame();
        EXPECT_TRUE(service.isSignedIn());
        w = MoveFromRunner::GetScreenWidth();
        h = MoveFromRunner::GetScreenHeight();
    }

    engine::SceneObject& player() { return *stage.engine().findObjectWithTag("Player"); }
    engine::Vec3 playerAt() { return player().placement().position(); }
    Score& score() { return *Score::instance(); }

    // A copy of the scene's template `name` from its pool, re-armed as the spawners do, switched
    // on and put at `at`.
    engine::SceneObject& bring(const std::string& name, engine::Vec3 at) {
        auto o = ObjectPool::instance()->GetObjectForType(name, false);
        if (!o) throw std::logic_error("the scene's pool has no " + name);
        if (auto s = o->findComponent<MoveWithShootToPlayer>()) s->Refresh();
        if (auto b = o->findComponent<MoveToPlayerPositionBoss>()) b->Refresh();
        o->setActive(true);
        o->placement().setPosition(at);
        return *o;
    }

    // Given back: off and under the pool's object.
    static bool pooled(const engine::SceneObject& o) {
        return !o.activeSelf() && o.parent() == &ObjectPool::instance()->object();
    }
    // Copies of `name` in play now.
    int inPlay(const std::string& name) {
        int n = 0;
        for (auto& o : stage.engine().allObjects())
            if (o->name() == name && o->activeInHierarchy() && !o->parent()) ++n;
        return n;
    }
    static bool unlocked(const std::string& id) {
        auto all = engine::localGamesService()->unlockedAchievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
    static int unlockedCount() {
        return int(engine::localGamesService()->unlockedAchievements().size());
    }
};

struct EnemyRig {
    engine::testing::Stage stage;
    engine::Ref<engine::SceneObject> spikePref;
    float w = 0, h = 0;

    EnemyRig() {
        startQuietGameIn(stage, kWorld0);
        stage.writeFile("templates/Spike.json", R"({"name": "Spike", "tag": "Projectile",
            "components": [{"component": "ShootPlayerSpike", "moveUnitsPerSecond": 10}]})");
        stage.writeFile("templates/Shooter.json", R"({"name": "Shooter", "tag": "EnemiesTag"})");
        engine::TemplateLibrary& templates = stage.engine().templates();
        const auto sceneTemplates = templates.folder();
        templates.setFolder(stage.tempFolder() / "templates");
        spikePref = templates.require("Spike");
        auto shooter = templates.require("Shooter");
        templates.setFolder(sceneTemplates);
        auto& items = ObjectPool::instance()->ObjectPoolItems;
        // Ahead of the scene's own spike, so that these shooters fire the bare one.
        items.insert(items.begin(), {spikePref, 16});
        items.push_back({shooter, 0});
        w = MoveFromRunner::GetScreenWidth();
        h = MoveFromRunner::GetScreenHeight();
    }

    engine::SceneObject& player() { return *stage.engine().findObjectWithTag("Player"); }
    engine::Vec3 playerAt() { return player().placement().position(); }

    // An enemy of component T at the player's position + offset. Named like a pool item, so
    // that its removal can give it back.
    template <class T>
    T& enemy(engine::Vec3 offset, const std::string& name = "Shooter") {
        engine::SceneObject& o = stage.createObject(name);
        o.setTag("EnemiesTag");
        o.placement().setPosition(playerAt() + offset);
        o.addComponent<DestroyEnemy>().objectToPool = o;
        return o.addComponent<T>();
    }

    // Spikes in play now.
    int spikesInPlay() {
        int n = 0;
        stage.engine().forEach<ShootPlayerSpike>([&](ShootPlayerSpike&) { ++n; });
        return n;
    }
};

}  // namespace game::testing

#pragma once
// The real world-0 scene with a spike and a spent enemy's kind added to its pool, and helpers
// to put enemies in play around the player (who stands still: nobody touches the screen).
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/hazards/destroy_enemy.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game::testing {

struct EnemyRig {
    engine::testing::Stage stage;
    engine::Ref<engine::SceneObject> spikePref;
    float w = 0, h = 0;

    EnemyRig() {
        startQuietGameIn(stage, 2);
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
        items.push_back({spikePref, 16});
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

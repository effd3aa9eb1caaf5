#pragma once
// The real world-0 scene, signed in to the games service so that achievement requests show,
// with pool items for a hit effect and test enemies added before the pool's first frame, and
// objects with real trigger colliders that touch each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/physics/circle_collider_2d.h"
#include "engine/scene/template_library.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game::testing {

struct HitRig {
    engine::testing::Stage stage;
    // Pool keys the tests use: the hit effect and two enemies, each tagged with its name.
    explicit HitRig(std::initializer_list<const char*> pooled = {"Spark", "Enemy", "Shooter"}) {
        startQuietGameIn(stage, 2);
        engine::LocalGamesService& service = *engine::localGamesService();
        service.setRefuseSignIn(false);
        service.setAutoAnswer(true);
        service.signIn({});
        ObjectPool& pool = *ObjectPool::instance();
        for (const char* name : pooled) {
            auto prefab =
                stage.engine().templates().add(nlohmann::json{{"name", name}, {"tag", name}}, name);
            pool.ObjectPoolItems.push_back(ObjectPoolItem{prefab, 0});
        }
        // Past the first immunity windows, which count from game time 0.
        stage.runFor(1.1);
        EXPECT_TRUE(service.isSignedIn());
    }
    Score& score() { return *Score::instance(); }
    engine::Ref<engine::SceneObject> effect() { return stage.engine().templates().find("Spark"); }
    // An object with a trigger circle at `at`, out of the player's way by default.
    engine::SceneObject& body(const std::string& name, const std::string& tag,
                              engine::Vec3 at = {2, 3, 0}) {
        engine::SceneObject& o = stage.createObject(name);
        o.setTag(tag);
        o.placement().setPosition(at);
        o.addComponent<engine::CircleCollider2D>().isTrigger = true;
        return o;
    }
    static bool unlocked(const std::string& id) {
        auto all = engine::localGamesService()->unlockedAchievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
    static int unlockedCount() {
        return int(engine::localGamesService()->unlockedAchievements().size());
    }
    // Live copies of a pooled template (each is tagged with its own name).
    int shown(const char* name) { return int(stage.engine().findObjectsWithTag(name).size()); }
};

}  // namespace game::testing

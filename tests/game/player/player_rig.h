#pragma once
// The real world-0 run with the contact pieces on its player: health and the contact
// forwarder, pickups and enemies made from small templates registered with the scene's pool,
// and a signed-in games service that records what was asked of it. One physics step a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/template_library.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/player/interactable.h"
#include "game/player/player_health.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game::testing {

inline engine::testing::Stage::Options physicsFrames() {
    engine::testing::Stage::Options options;
    options.frameStep = engine::kPhysicsStep;
    return options;
}

struct PlayerRig {
    engine::testing::Stage stage{physicsFrames()};
    engine::SceneObject* player = nullptr;
    PlayerHealth* health = nullptr;
    engine::SceneObject* pplChild = nullptr;

    // `templates`: JSON documents of templates the pool serves (one copy made of each).
    explicit PlayerRig(int lives = 3, const std::vector<std::string>& templates = {},
                       bool signedIn = false) {
        startQuietGameIn(stage, 2);
        AllGameController::instance()->maxLivesPlayer = lives;
        ObjectPool& pool = *ObjectPool::instance();
        for (const std::string& text : templates) {
            auto original = stage.engine().templates().add(engine::Json::parse(text), "test");
            EXPECT_TRUE(original);
            ObjectPoolItem item;
            item.ObjectPrefab = original;
            pool.ObjectPoolItems.push_back(item);
        }
        if (signedIn) {
            engine::LocalGamesService& service = *engine::localGamesService();
            service.setRefuseSignIn(false);
            service.setAutoAnswer(true);
            service.signIn({});
        }
        player = stage.engine().findObjectWithTag("Player").get();
        health = player->findComponent<PlayerHealth>().get();
        EXPECT_TRUE(health && player->findComponent<Interact>());
        // The "ppl" child forwards contacts too (for the cage key); tests of one forwarder
        // switch it off, and those of the whole character switch it back on.
        pplChild = player->findChild("ppl");
        EXPECT_TRUE(pplChild);
        if (pplChild) pplChild->setActive(false);
        stage.frame();
    }

    Score& score() { return *Score::instance(); }
    bool runOver() { return GameStateController::instance()->isGameOver(); }
    float size() { return player->placement().localScale().x; }
    std::vector<std::string> achievements() {
        return engine::localGamesService()->unlockedAchievements();
    }
    bool achieved(const std::string& id) {
        auto all = achievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
    // A copy from the pool put on the player and set in play, as a spawner would.
    engine::SceneObject& spawnOnPlayer(const std::string& name) {
        auto made = ObjectPool::instance()->GetObjectForType(name, false);
        EXPECT_TRUE(made) << name;
        made->placement().setPosition(player->placement().position());
        made->setActive(true);
        return *made;
    }
};

// The real world-0 run as shipped, its spawners left out: the whole character (its "ppl"
// child too), the scene's own pool and templates, signed in so that achievement requests
// show, and one physics step a frame.
struct CharacterRig {
    engine::testing::Stage stage{physicsFrames()};
    engine::SceneObject* player = nullptr;
    PlayerHealth* health = nullptr;

    CharacterRig() {
        startQuietGameIn(stage, 2);
        engine::LocalGamesService& service = *engine::localGamesService();
        service.setRefuseSignIn(false);
        service.setAutoAnswer(true);
        service.signIn({});
        player = stage.engine().findObjectWithTag("Player").get();
        EXPECT_TRUE(player);
        if (player) health = player->findComponent<PlayerHealth>().get();
        // Past the hit rules' first immunity, which counts from game time 0.
        stage.runFor(1.1);
    }

    Score& score() { return *Score::instance(); }
    engine::Vec3 playerAt() { return player->placement().position(); }
    std::vector<std::string> achievements() {
        return engine::localGamesService()->unlockedAchievements();
    }
    bool achieved(const std::string& id) {
        auto all = achievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
    // A copy of a shipped template from the scene's pool, placed and set in play as the
    // spawners do.
    engine::SceneObject& fromPool(const std::string& name, engine::Vec3 at) {
        auto made = ObjectPool::instance()->GetObjectForType(name, false);
        EXPECT_TRUE(made) << name;
        made->placement().setPosition(at);
        made->setActive(true);
        return *made;
    }
    // The shield as play raises it: a shield token that the character touches.
    void shieldUp() {
        fromPool("ShieldToken", playerAt());
        stage.frames(2);
        EXPECT_TRUE(score().isShield);
    }
    // The character walks towards `target` (by default at a careful 2 units a second, well
    // under the steering's top speed) until it is gone from play or the character is on it.
    void walkInto(engine::SceneObject& target, float unitsPerSecond = 2) {
        const float step = unitsPerSecond * engine::kPhysicsStep;
        for (int i = 0; i < 200 && target.activeInHierarchy(); ++i) {
            const engine::Vec3 to = target.placement().position() - playerAt();
            if (to.length() <= step) {
                player->placement().setPosition(target.placement().position());
            } else {
                player->placement().setPosition(playerAt() + to * (step / to.length()));
            }
            stage.frame();
        }
    }
};

// A pickup or enemy template: a trigger circle, the given components as JSON, and an
// "objectToPool" on any of them that names "self" pointing at the copy itself.
inline std::string touchable(const std::string& name, const std::string& components,
                             const std::string& tag = "Untagged") {
    return R"({"id": "self", "name": ")" + name + R"(", "tag": ")" + tag +
           R"(", "components": [{"component": "CircleCollider2D", "radius": 0.3, "isTrigger": true})" +
           (components.empty() ? "" : ", " + components) + "]}";
}

}  // namespace game::testing

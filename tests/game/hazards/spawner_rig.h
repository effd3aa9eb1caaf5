#pragma once
// The real world-0 scene with a few small templates of our own added to its pool, signed in
// to the games service so that achievement requests show, and with the survival clock held so
// that the score stays where a test puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/template_library.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/player/move_to_touch_position.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game::testing {

struct SpawnerRig {
    engine::testing::Stage stage;

    // `templates` are template documents; each becomes a pool item of one copy. Must be made
    // before the scene's first frame, while the pool is still unfilled.
    explicit SpawnerRig(const std::vector<std::string>& templates, std::uint64_t seed = 1)
        : stage(options(seed)) {
        startQuietGameIn(stage, 2);
        for (const std::string& doc : templates) {
            auto original = stage.engine().templates().add(engine::Json::parse(doc), "test");
            ObjectPoolItem item;
            item.ObjectPrefab = original;
            ObjectPool::instance()->ObjectPoolItems.push_back(item);
        }
        engine::LocalGamesService& service = *engine::localGamesService();
        service.setRefuseSignIn(false);
        service.setAutoAnswer(true);
        service.signIn({});
        stage.frames(2);
        EXPECT_TRUE(service.isSignedIn());
        // The survival clock rides on the player's steering.
        engine::findFirst<MoveToTouchPosition>()->setEnabled(false);
    }

    static engine::testing::Stage::Options options(std::uint64_t seed) {
        engine::testing::Stage::Options o;
        o.seed = seed;
        return o;
    }
    engine::Ref<engine::SceneObject> original(const std::string& name) {
        return stage.engine().templates().find(name);
    }
    Score& score() { return *Score::instance(); }
    GameStateController& controller() { return *GameStateController::instance(); }
    void reach(int points) {
        while (score().currentScore() < points) score().IncrementScore();
    }
    bool unlocked(const std::string& id) {
        auto all = engine::localGamesService()->unlockedAchievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
    // The objects in play that carry `tag`, counted by name.
    std::map<std::string, int> inPlay(const std::string& tag) {
        std::map<std::string, int> names;
        for (auto& o : stage.engine().findObjectsWithTag(tag)) ++names[o->name()];
        return names;
    }
    std::vector<engine::Ref<engine::SceneObject>> objects(const std::string& tag) {
        return stage.engine().findObjectsWithTag(tag);
    }
    void giveBack(engine::SceneObject& o) { ObjectPool::instance()->PoolObject(o); }
};

}  // namespace game::testing

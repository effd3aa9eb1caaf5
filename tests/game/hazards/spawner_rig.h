#pragma once
// A run scene from its real file without its own spawners, so that a spawner the test makes
// takes the shipped templates from the scene's own pool. Signed in to the games service so
// that achievement requests show, and with the survival clock held so that the score stays
// where a test puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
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

constexpr int kWorld0Scene = 2;
constexpr int kWorld2Scene = 4;

// A shipped template's document under another name (its references to itself follow), with
// the components named in `without` left out: for the faults no shipped template has.
inline std::string shippedTemplateAs(const std::string& name, const std::string& newName,
                                     const std::set<std::string>& without) {
    std::ifstream file(std::string(REDRUN_GAME_DIR) + "/scenes/templates/" + name + ".json");
    std::stringstream text;
    text << file.rdbuf();
    std::string doc = text.str();
    const std::string from = "\"" + name + "\"", to = "\"" + newName + "\"";
    for (std::size_t at = doc.find(from); at != std::string::npos; at = doc.find(from, at))
        doc.replace(at, from.size(), to);
    nlohmann::json json = nlohmann::json::parse(doc);
    auto& components = json.at("components");
    for (auto it = components.begin(); it != components.end();)
        it = without.count(it->value("component", "")) ? components.erase(it) : it + 1;
    return json.dump();
}

struct SpawnerRig {
    engine::testing::Stage stage;

    // `extra` are template documents; each becomes one more pool item. Made before the
    // scene's first frame, while the pool is still unfilled.
    explicit SpawnerRig(int buildIndex, const std::vector<std::string>& extra = {},
                        std::uint64_t seed = 1)
        : stage(options(seed)) {
        startQuietGameIn(stage, buildIndex);
        for (const std::string& doc : extra) {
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
        return stage.engine().templates().require(name);
    }
    engine::Ref<engine::SceneObject> player() { return stage.engine().findObjectWithTag("Player"); }
    // Out of reach: nothing spawned touches it, or is spent on it.
    void playerAway() { player()->setActive(false); }
    Score& score() { return *Score::instance(); }
    GameStateController& controller() { return *GameStateController::instance(); }
    void reach(int points) {
        while (score().currentScore() < points) score().IncrementScore();
    }
    bool unlocked(const std::string& id) {
        auto all = engine::localGamesService()->unlockedAchievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
    // The copies in play of the templates named.
    std::vector<engine::Ref<engine::SceneObject>> objects(const std::set<std::string>& names) {
        std::vector<engine::Ref<engine::SceneObject>> found;
        // The cheap tests first: waits call this every frame over every object of the scene.
        for (auto& o : stage.engine().allObjects())
            if (!o->parent() && o->activeInHierarchy() && names.count(o->name()) &&
                stage.engine().templates().find(o->name()) != o)
                found.push_back(o);
        return found;
    }
    std::map<std::string, int> inPlay(const std::set<std::string>& names) {
        std::map<std::string, int> counted;
        for (auto& o : objects(names)) ++counted[o->name()];
        return counted;
    }
    void giveBack(engine::SceneObject& o) { ObjectPool::instance()->PoolObject(o); }
    bool pooled(engine::SceneObject& o) {
        return !o.activeSelf() && o.parent() == &ObjectPool::instance()->object();
    }
};

}  // namespace game::testing

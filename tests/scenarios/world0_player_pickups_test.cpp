// World 0 from its real scene file with a fixed seed, its pickup spawner the only one left:
// the character, its shield kept up, walks to whatever the spawner lays out, and each pickup
// it reaches is taken by it, with its effect, and never killed by the shield.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/physics/physics_world.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace world0_player_pickups_test {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::testing::Stage;

const char* const kPickups[] = {"Coin", "Freeze", "Box", "ShieldToken", "Life", "Bronze"};

bool isPickup(const std::string& name) {
    for (const char* p : kPickups)
        if (name == p) return true;
    return false;
}

// World 0 as shipped, all its spawners but the pickups' left out, signed in.
void startWithPickupsOnly(Stage& stage) {
    testing::startUp(stage);
    std::ifstream file(testing::sceneFileOf(2));
    nlohmann::json scene = nlohmann::json::parse(file);
    auto& objects = scene.at("objects");
    for (auto it = objects.begin(); it != objects.end();) {
        bool otherSpawner = false;
        if (it->contains("components"))
            for (auto& c : it->at("components")) {
                const std::string type = c.value("component", "");
                otherSpawner = otherSpawner || (type.find("Spawner") != std::string::npos &&
                                                type != "PointsSpawner");
                // What a first run holds back is among the spawners left out.
                if (type == "GameStateController") c.erase("heldBackOnFirstRun");
            }
        it = otherSpawner ? objects.erase(it) : it + 1;
    }
    ASSERT_TRUE(stage.loadSceneText(scene.dump(), 2));
    engine::LocalGamesService& service = *engine::localGamesService();
    service.setRefuseSignIn(false);
    service.setAutoAnswer(true);
    service.signIn({});
}

bool achieved(const std::string& id) {
    auto all = engine::localGamesService()->unlockedAchievements();
    return std::find(all.begin(), all.end(), id) != all.end();
}

TEST(World0PlayerPickups, WithTheShieldUpTheCharacterTakesWhatTheSpawnerLaysOut) {
    Stage::Options options;
    options.seed = 1;
    options.frameStep = engine::kPhysicsStep;
    Stage stage(options);
    startWithPickupsOnly(stage);
    stage.frame();
    SceneObject& player = *stage.engine().findObjectWithTag("Player");
    Score& score = *Score::instance();
    const float step = 3.0f * engine::kPhysicsStep;  // a careful approach: the shield leads

    std::map<std::string, int> taken;
    engine::Ref<SceneObject> ownToken;  // the one the test hands the character, until used
    const auto allTaken = [&] {
        return taken["Coin"] > 0 && taken["Freeze"] > 0 && taken["Box"] > 0 &&
               taken["ShieldToken"] > 0;
    };
    for (int frame = 0; frame < 300 * 50 && !allTaken(); ++frame) {
        if (!score.isShield && !ownToken) {
            ownToken = ObjectPool::instance()->GetObjectForType("ShieldToken", false);
            ASSERT_TRUE(ownToken);
            ownToken->placement().setPosition(player.placement().position());
            ownToken->setActive(true);
        }
        // What is in play now, and the nearest the spawner laid out.
        std::vector<engine::Ref<SceneObject>> inPlay;
        SceneObject* target = nullptr;
        for (auto& o : stage.engine().allObjects()) {
            if (!o->activeInHierarchy() || !isPickup(o->name())) continue;
            inPlay.emplace_back(o.get());
            if (o.get() == ownToken.get()) continue;
            const float d = (o->placement().position() - player.placement().position()).length();
            if (!target ||
                d < (target->placement().position() - player.placement().position()).length())
                target = o.get();
        }
        if (target) {
            const Vec3 to = target->placement().position() - player.placement().position();
            player.placement().setPosition(to.length() <= step ? target->placement().position()
                                                               : player.placement().position() +
                                                                     to * (step / to.length()));
        }
        const bool shielded = score.isShield;
        const int coins = score.currentCoins();
        const int bronze = score.bronze();
        const Vec3 at = player.placement().position();
        stage.frame();
        // Once used it is back in the pool, and the spawner may hand out that very copy.
        const engine::Ref<SceneObject> used = ownToken;
        if (ownToken && !ownToken->activeSelf()) ownToken = {};
        for (auto& o : inPlay) {
            if (!o || o->activeInHierarchy() || o.get() == used.get()) continue;
            if ((o->placement().position() - at).length() > 0.8f) continue;  // timed out
            const std::string& name = o->name();
            if (shielded) ++taken[name];
            const int got = score.currentCoins() - coins;
            const std::string when = name + " at frame " + std::to_string(frame);
            if (name == "Coin") {
                EXPECT_EQ(got, 1) << when;
            } else if (name == "Box") {
                EXPECT_GE(got, 5) << when;
                EXPECT_LE(got, 11) << when;
            } else if (name == "Freeze") {
                EXPECT_FLOAT_EQ(score.timeMultiplier, 0.3f) << when;
            } else if (name == "Bronze") {
                EXPECT_EQ(score.bronze(), bronze + 1) << when;
            } else if (name == "ShieldToken") {
                EXPECT_EQ(score.shieldHP, 5) << when;
            }
        }
    }
    for (const char* name : {"Coin", "Freeze", "Box", "ShieldToken"})
        EXPECT_GT(taken[name], 0) << name << " never taken with the shield up";
    EXPECT_TRUE(achieved(GPGSIds::achievement_slowmo));
    EXPECT_FALSE(achieved(GPGSIds::achievement_destroy_enemy_with_shield));
    EXPECT_FALSE(GameStateController::instance()->isGameOver());
}

}  // namespace
}  // namespace world0_player_pickups_test
}  // namespace game

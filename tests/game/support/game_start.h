#pragma once
// Starts the game as the program does: the real build list, scene 0 (controller, music,
// games service) for one frame, then the scene under test. Sign-in is refused so that no
// question waits for an answer.
//
// `startQuietGameIn` starts a run scene from its real file with its spawners left out (so
// none is held back on a first run) and its pool empty, so that a test of one behaviour is not
// crossed by the world's enemies, walls and pickups, and the pool makes no copies ahead: its
// items keep their names (so what the test gives back is pooled) with a buffer of none.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_manager.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"
#include "game/game.h"
#include "game/player/first_run_hint.h"

namespace game::testing {

// The run scenes' build indices.
constexpr int kWorld0 = 2;     // plain enemies, shooters, runners, the visiting boss, launchers
constexpr int kBossWorld = 3;  // shooters, cagers, the cages and their boss
constexpr int kWorld2 = 4;     // blades, towers and the ring launchers as well

// Scene 0 for one frame: its controller then moves on to the menu.
inline void startUp(engine::testing::Stage& stage) {
    configure(stage.engine());
    if (auto* service = engine::localGamesService()) service->setRefuseSignIn(true);
    ASSERT_TRUE(stage.engine().scenes().loadNow(0));
    stage.frame();
}

inline void startGameIn(engine::testing::Stage& stage, int buildIndex) {
    startUp(stage);
    if (buildIndex != stage.engine().scenes().currentBuildIndex()) {
        ASSERT_TRUE(stage.engine().scenes().loadNow(buildIndex));
    }
}

// A run after the first: the drag hint was put away before, so nothing is held back for it.
inline void startLaterRunIn(engine::testing::Stage& stage, int buildIndex) {
    SPlayerPrefs::SetInt(FirstRunHint::SEEN_KEY, 1);
    startGameIn(stage, buildIndex);
}

// The file of a build index, as the build list names it.
inline std::string sceneFileOf(int buildIndex) {
    std::ifstream list(std::string(REDRUN_GAME_DIR) + "/scenes/build.json");
    auto names = nlohmann::json::parse(list).at("scenes");
    return std::string(REDRUN_GAME_DIR) + "/scenes/" + names.at(buildIndex).get<std::string>();
}

inline void startQuietGameIn(engine::testing::Stage& stage, int buildIndex) {
    startUp(stage);
    std::ifstream file(sceneFileOf(buildIndex));
    nlohmann::json scene = nlohmann::json::parse(file);
    auto& objects = scene.at("objects");
    for (auto it = objects.begin(); it != objects.end();) {
        bool spawns = false;
        if (!it->contains("components")) {
            ++it;
            continue;
        }
        for (auto& c : it->at("components")) {
            spawns = spawns || c.value("component", "").find("Spawner") != std::string::npos;
            if (c.value("component", "") == "ObjectPool")
                for (auto& item : c["ObjectPoolItems"]) item["BufferAmount"] = 0;
            // The spawners a first run holds back are gone with the others.
            if (c.value("component", "") == "GameStateController") c.erase("heldBackOnFirstRun");
        }
        it = spawns ? objects.erase(it) : it + 1;
    }
    ASSERT_TRUE(stage.loadSceneText(scene.dump(), buildIndex));
}

}  // namespace game::testing

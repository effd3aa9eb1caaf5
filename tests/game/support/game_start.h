#pragma once
// Starts the game as the program does: the real build list, scene 0 (controller, music,
// games service) for one frame, then the scene under test. Sign-in is refused so that no
// question waits for an answer.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/game.h"

namespace game::testing {

inline void startGameIn(engine::testing::Stage& stage, int buildIndex) {
    configure(stage.engine());
    if (auto* service = engine::localGamesService()) service->setRefuseSignIn(true);
    ASSERT_TRUE(stage.engine().scenes().loadNow(0));
    stage.frame();
    if (buildIndex != stage.engine().scenes().currentBuildIndex()) {
        ASSERT_TRUE(stage.engine().scenes().loadNow(buildIndex));
    }
}

}  // namespace game::testing

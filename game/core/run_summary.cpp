#include "game/core/run_summary.h"

#include "engine/engine.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"

namespace game {

// Read through plain lookups: a summary must never create a score or a controller.
RunSummary currentRunSummary() {
    RunSummary summary;
    auto score = engine::findFirst<Score>();
    auto controller = engine::findFirst<GameStateController>();
    if (!score || !controller || !controller->IsGame) return summary;
    summary.score = score->currentScore();
    summary.coins = score->currentCoins();
    if (controller->isGameOver())
        summary.ended = score->bossisdead ? RunEnd::Boss
                        : score->isCaged  ? RunEnd::Caged
                                          : RunEnd::Died;
    return summary;
}

}  // namespace game

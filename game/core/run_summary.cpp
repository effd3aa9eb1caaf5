/*
 * Takes a snapshot of the run in progress and writes it out as one line of JSON. The text is built
 * from a fresh snapshot on each call, joined with the scene's build index and the engine clock's
 * time.
 */
#include "game/core/run_summary.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/scene/scene_manager.h"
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
    // Until the game is over the default Running stays, whatever the score's flags say.
    if (controller->isGameOver())
        summary.ended = score->bossisdead ? RunEnd::Boss
                        : score->isCaged  ? RunEnd::Caged
                                          : RunEnd::Died;
    return summary;
}

std::string runSummaryLine(engine::Engine& engine) {
    RunSummary run = currentRunSummary();
    // ordered_json keeps the keys in this order; 12.34567 seconds is written as 12.346.
    nlohmann::ordered_json summary = {
        {"scene", engine.scenes().currentBuildIndex()},
        {"seconds", std::round(engine.clock().time() * 1000.0) / 1000.0},
        {"score", run.score},
        {"coins", run.coins},
        {"ended", std::string(engine::enumName(run.ended))}};
    return summary.dump();
}

}  // namespace game

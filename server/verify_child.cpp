/*
 * Loads a recording, plays it through an engine built for it alone, and turns the run's summary
 * and the scene's score into one JSON object. The recording and the scratch folder are checked
 * before the engine exists, and a failure there returns 2 with nothing on stdout. The line is
 * printed only once the engine is gone.
 */
#include "server/verify_child.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "game/run/recording.h"
#include "app/startup.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/core/run_summary.h"
#include "game/run/score.h"
#include "game/services/gp_leaderboard.h"

namespace server {

int runVerify(const std::string& file) {
    std::string error;
    std::optional<game::Recording> replay = game::loadRecording(file, error);
    // playableHere runs only on a recording that loaded; whichever check fails leaves its reason
    // in error.
    if (!replay || !game::playableHere(*replay, error)) {
        std::cerr << "redrun-server: " << error << '\n';
        return 2;
    }
    // Declared before the engine's block, so the data folder's owner outlives the engine using it.
    game::ScratchFolder scratch(error);
    if (scratch.path().empty()) {
        std::cerr << "redrun-server: " << error << '\n';
        return 2;
    }
    app::Options options;
    options.headless = true;
    options.dataDir = scratch.path().string();
    nlohmann::ordered_json line;
    {
        engine::Engine engine;
        engine.system<engine::Mixer>().setHeadlessCapture(false);
        if (app::startGame(engine, options, &*replay) != 0) return 2;
        auto& replayer = engine.system<game::Replayer>();
        while (auto step = replayer.nextStep()) engine.frame(*step);

        const game::RunSummary run = game::currentRunSummary();
        // The board is the scene's own, by the game's rule: never what the client says.
        const auto score = engine::findFirst<game::Score>();
        // No score in the scene, or no board for its level, ends as a JSON null.
        const std::string* board = score ? game::leaderboardOfLevel(score->levelNumber) : nullptr;
        line = {{"scene", engine.scenes().currentBuildIndex()},
                {"score", run.score},
                {"coins", run.coins},
                {"ended", std::string(engine::enumName(run.ended))},
                {"board", board ? nlohmann::ordered_json(*board) : nlohmann::ordered_json()}};
    }
    std::cout << line.dump() << std::endl;
    return 0;
}

}  // namespace server

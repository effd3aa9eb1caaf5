#include "app/headless.h"

#include "app/startup.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/core/run_summary.h"

namespace app {
namespace {
constexpr double kDefaultSeconds = 60.0;
}  // namespace

int runHeadless(const Options& options) {
    engine::Engine engine;
    // Nobody hears a headless run: its sounds advance without being mixed.
    engine.system<engine::Mixer>().setHeadlessCapture(false);
    if (int failed = startGame(engine, options)) return failed;

    runUntil(engine, options.seconds.value_or(kDefaultSeconds));

    game::RunSummary run = game::currentRunSummary();
    nlohmann::ordered_json summary = {
        {"scene", engine.scenes().currentBuildIndex()},
        {"seconds", std::round(engine.clock().time() * 1000.0) / 1000.0},
        {"score", run.score},
        {"coins", run.coins},
        {"ended", std::string(engine::enumName(run.ended))}};
    std::cout << summary.dump() << std::endl;
    return 0;
}

}  // namespace app

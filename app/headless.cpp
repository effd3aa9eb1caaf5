#include "app/headless.h"

#include <cstdio>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/core/run_summary.h"
#include "game/game.h"

namespace app {
namespace {
// A world whose game time stands still this long (paused, or the run is over) has nothing
// more to show; the run ends there rather than spinning forever.
constexpr double kStandStillLimit = 1.0;
constexpr double kDefaultSeconds = 60.0;
}  // namespace

int runHeadless(const Options& options) {
    engine::Engine engine;
    if (options.seed) engine.random().setSeed(*options.seed);
    try {
        game::configure(engine);
    } catch (const std::exception& e) {
        std::cerr << "redrun: " << e.what() << '\n';
        return 1;
    }
    if (options.scene >= engine.scenes().sceneCount()) {
        std::cerr << "redrun: there is no scene " << options.scene << " (the build has "
                  << engine.scenes().sceneCount() << ")\n";
        return 2;
    }
    if (!engine.scenes().loadNow(options.scene)) return 1;

    const double seconds = options.seconds.value_or(kDefaultSeconds);
    const float step = engine::Clock::kHeadlessStep;
    double lastTime = engine.clock().time();
    double stillFor = 0;
    while (engine.clock().time() + 1e-9 < seconds && stillFor < kStandStillLimit) {
        engine.frame(step);
        stillFor = engine.clock().time() > lastTime ? 0 : stillFor + step;
        lastTime = engine.clock().time();
    }

    game::RunSummary run = game::currentRunSummary();
    nlohmann::ordered_json summary = {{"scene", engine.scenes().currentBuildIndex()},
                              {"seconds", std::round(engine.clock().time() * 1000.0) / 1000.0},
                              {"score", run.score},
                              {"coins", run.coins},
                              {"ended", run.ended}};
    std::cout << summary.dump() << std::endl;
    return 0;
}

}  // namespace app

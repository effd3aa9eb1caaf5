#include "app/startup.h"

#include <iostream>

#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_manager.h"
#include "game/game.h"

namespace app {

int startGame(engine::Engine& engine, const Options& options) {
    if (options.seed) engine.random().setSeed(*options.seed);
    engine::platform::PlatformOptions platform;
    platform.language = options.lang;
    platform.deviceId = options.deviceId;
    platform.dataFolder = options.dataDir;
    engine::platform::configure(platform);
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
    return engine.scenes().loadNow(options.scene) ? 0 : 1;
}

void runUntil(engine::Engine& engine, double seconds) {
    constexpr double kStandStillLimit = 1.0;
    const float step = engine::Clock::kHeadlessStep;
    double stillFor = 0;
    while (engine.clock().time() + 1e-9 < seconds && stillFor < kStandStillLimit) {
        double before = engine.clock().time();
        engine.frame(step);
        stillFor = engine.clock().time() > before ? 0 : stillFor + step;
    }
}

}  // namespace app

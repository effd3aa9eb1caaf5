#include "app/headless.h"

#include "app/startup.h"
#include "game/run/recording.h"

#include <cstdio>
#include <iostream>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/scene/scene_manager.h"
#include "game/core/run_summary.h"

namespace app {
namespace {
constexpr double kDefaultSeconds = 60.0;
}  // namespace

int runHeadless(const Options& given) {
    Options options = given;
    std::optional<game::Recording> replay;
    // A replay keeps its progress in a folder of its own, made before the engine and removed
    // after it has closed the store: whatever --data-dir holds neither changes the replay nor
    // is changed by it.
    std::optional<game::ScratchFolder> scratch;
    if (!options.replay.empty()) {
        std::string error;
        replay = game::loadRecording(options.replay, error);
        if (!replay) {
            std::cerr << "redrun: " << error << '\n';
            return 2;
        }
        if (!game::playableHere(*replay, error)) {
            std::cerr << "redrun: the recording " << options.replay
                      << " cannot be replayed: " << error << '\n';
            return 2;
        }
        scratch.emplace(error);
        if (scratch->path().empty()) {
            std::cerr << "redrun: " << error << '\n';
            return 1;
        }
        options.dataDir = scratch->path().string();
    }
    engine::Engine engine;
    // Nobody hears a headless run: its sounds advance without being mixed.
    engine.system<engine::Mixer>().setHeadlessCapture(false);
    if (options.size)
        engine.service<engine::Screen>().setSize(options.size->first, options.size->second);
    if (int failed = startGame(engine, options, replay ? &*replay : nullptr)) return failed;

    if (replay) {
        // Every recorded frame with its own step; startGame has run the first.
        auto& replayer = engine.system<game::Replayer>();
        while (auto step = replayer.nextStep()) engine.frame(*step);
    } else {
        runUntil(engine, options.seconds.value_or(kDefaultSeconds));
    }

    std::cout << game::runSummaryLine(engine) << std::endl;
    return saveRecordingOf(engine, options) ? 0 : 1;
}

}  // namespace app

#include "app/startup.h"

#include "app/autopilot.h"

#include <iostream>
#include <random>

#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/local_ad_network.h"
#include "engine/services/local_games_service.h"
#include "engine/services/online_games_service.h"
#include "game/game.h"
#include "game/run/recording.h"
#include "game/run/run_recorder.h"

namespace app {

static_assert(kMaxSeconds == game::kMaxRecordedSeconds && kMinSide == game::kMinScreenSide &&
              kMaxSide == game::kMaxScreenSide);

int startGame(engine::Engine& engine, const Options& options, const game::Recording* replay) {
    std::optional<unsigned long long> seed = replay ? replay->seed : options.seed;
    const int scene = replay ? replay->scene : options.scene;
    // A recorded run without --seed gets a fresh one, kept in the recording; so does a player's
    // game, whose runs draw their seeds from it.
    const bool player = !options.headless && options.screenshot.empty() && !options.soak;
    if (!seed && (!options.record.empty() || player))
        seed = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();
    if (seed) engine.random().setSeed(*seed);
    engine::platform::PlatformOptions platform;
    platform.language = options.lang;
    platform.deviceId = options.deviceId;
    platform.dataFolder = options.dataDir;
    engine::platform::configure(platform);
    // A server named brings every player's boards; a replay keeps to itself and sends nothing.
    if (!replay) {
        const std::string server = engine::OnlineGamesService::serverFor(options.server);
        if (!server.empty()) {
            // A page the bot plays refused sign-ins on the service it had; the new one does too.
            const engine::LocalGamesService* before = engine::localGamesService();
            const bool refuse = before && before->refusesSignIn();
            engine::setGamesService(std::make_unique<engine::OnlineGamesService>(engine, server));
            engine::localGamesService()->setRefuseSignIn(refuse);
        }
    }
    // Runs without a player to answer (headless, screenshots) never ask to sign in and
    // never change what the player answered before.
    if (options.headless || !options.screenshot.empty()) {
        if (auto* local = engine::localGamesService()) local->setRefuseSignIn(true);
        // Nor is anyone there to close a full-screen advert, which would hold the input.
        if (auto* ads = engine::localAdNetwork()) ads->setFill(engine::LocalAdNetwork::Fill::None);
    }

    try {
        game::configure(engine);
    } catch (const std::exception& e) {
        std::cerr << "redrun: " << e.what() << '\n';
        return 1;
    }
    // A replay starts from the progress it was recorded from, written into its own data
    // folder before the game reads any of it.
    if (replay) game::writeProgress(replay->progress);
    if (scene >= engine.scenes().sceneCount()) {
        std::cerr << "redrun: there is no scene " << scene << " (the build has "
                  << engine.scenes().sceneCount() << ")\n";
        return 2;
    }
    // The game always starts in scene 0, which holds what lives as long as the program (the
    // game-wide controller, music, services). Another first scene is entered after that first
    // frame, as if the player had gone there.
    if (options.autoplay) engine.addSystem<Autopilot>().setRestarts(options.restarts);
    if (!options.record.empty()) engine.addSystem<game::Recorder>().start(*seed, scene);
    if (replay) engine.addSystem<game::Replayer>().play(engine, *replay);
    if (!engine.scenes().loadNow(0)) return 1;
    if (scene == 0) return 0;
    engine.frame(engine::Clock::kHeadlessStep);
    // A run the game recorded in play began after other play: its world starts on the seed
    // and at the clock the run's did.
    if (replay && replay->start) {
        engine.clock().resumeAt(replay->start->time, replay->start->unscaledTime,
                                replay->start->timeScale);
        engine.system<game::RunRecorder>().seedNextRun(replay->seed);
    }
    return engine.scenes().loadNow(scene) ? 0 : 1;
}

bool saveRecordingOf(engine::Engine& engine, const Options& options) {
    if (options.record.empty()) return true;
    std::string error;
    if (game::saveRecording(engine.system<game::Recorder>().recording(), options.record, error))
        return true;
    std::cerr << "redrun: " << error << '\n';
    return false;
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

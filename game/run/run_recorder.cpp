/*
 * Turns a world load into the start of a recording and the frames after it into entries, until the
 * run summary reports an end. onLoading() reseeds the generator and fills current_ with the
 * replay's starting state; endFrame() appends to it, then copies it into finished_, and into best_
 * for a higher score. recording_ links the two: a load clears it, and it is set once frame 0 is
 * complete.
 */
#include "game/run/run_recorder.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/clock.h"
#include "game/run/all_game_controller.h"

namespace game {

RunRecorder::RunRecorder(engine::Engine& engine) : engine_(engine) {
    current_.steps.reserve(kReservedFrames);
    current_.touches.reserve(kReservedFrames);
    current_.screens.reserve(16);
    current_.signals.reserve(64);
    engine.scenes().onSceneLoading.add(this, &RunRecorder::onLoading);
}

RunRecorder::~RunRecorder() {
    engine_.scenes().onSceneLoading.remove(this, &RunRecorder::onLoading);
}

void RunRecorder::onLoading(int buildIndex) {
    // Leaving a world before its run ended (the menu, a restart) drops that run.
    recording_ = false;
    // Returning before the reset lets a seed from seedNextRun() outlast a menu load and reach the
    // next world.
    if (buildIndex < AllGameController::kFirstWorldScene) return;
    engine::Random& random = engine_.random();
    const std::uint64_t seed =
        nextSeed_ ? *nextSeed_ : (std::uint64_t(random.next()) << 32) | random.next();
    nextSeed_.reset();
    random.setSeed(seed);
    // The generator is already seeded here, so an unrecorded run still gets its seed; the exchange
    // makes the skip last for one load.
    if (!std::exchange(recordNext_, true)) return;

    // The lists keep their room from run to run.
    current_.touches.clear();
    current_.steps.clear();
    current_.screens.clear();
    current_.signals.clear();
    current_.version = programVersion();
    if (!digest_) {
        std::string error;
        digest_ = sceneDigest(error);
        if (!digest_) {
            engine::log::warning("Runs will not replay: " + error);
            // After a failure the empty string is kept, so later worlds neither read the files
            // again nor repeat the warning.
            digest_ = std::string();
        }
    }
    current_.scenes = *digest_;
    current_.progress = readProgress();
    current_.seed = seed;
    current_.scene = buildIndex;
    const engine::Clock& clock = engine_.clock();
    current_.start = Recording::RunStart{clock.time(), clock.unscaledTime(), clock.timeScale()};

    // Frame 0: the play before the world, at the headless step, with the finger that is down.
    current_.steps.push_back({engine::Clock::kHeadlessStep, 1});
    const engine::Screen& screen = engine_.service<engine::Screen>();
    current_.screens.push_back({0, screen.width(), screen.height()});
    const auto& touch = engine_.system<engine::Input>().heldTouch();
    // A replay has no earlier frame to press the finger in, so a touch held in any other phase is
    // entered as Began.
    if (touch && touch->phase != engine::TouchPhase::Ended &&
        touch->phase != engine::TouchPhase::Cancelled)
        current_.touches.push_back({0, engine::TouchPhase::Began, touch->position});
    frame_ = 1;
    recording_ = true;
    skipFrame_ = true;
}

void RunRecorder::endFrame(engine::Engine& engine) {
    if (!recording_) return;
    if (skipFrame_) {
        skipFrame_ = false;
        return;
    }
    // Recorded before the summary is read, so the frame that ends the run is kept too.
    recordFrame(engine, frame_, current_);
    ++frame_;

    const RunSummary summary = currentRunSummary();
    if (summary.ended == RunEnd::Running) return;
    // The run's end is no longer play: its copy may take what it needs.
    recording_ = false;
    finished_ = FinishedRun{current_, summary, runSummaryLine(engine)};
    auto best = best_.find(current_.scene);
    // An equal score keeps the earlier run.
    if (best == best_.end() || best->second.summary.score < summary.score)
        best_.insert_or_assign(current_.scene, *finished_);
    // Raised last, so handlers find lastFinished() and bestOf() up to date.
    onRunFinished.raise(*finished_);
}

const FinishedRun* RunRecorder::bestOf(int scene) const {
    auto best = best_.find(scene);
    return best == best_.end() ? nullptr : &best->second;
}

RunRecorder* runRecorder() {
    engine::Engine* engine = engine::Engine::currentOrNull();
    return engine ? engine->findSystem<RunRecorder>() : nullptr;
}

}  // namespace game

/*
 * Steps a headless engine through run after run while sampling its object count and resident
 * memory, and writes the figures as JSON lines. runSoak() loads the world and then calls
 * Soak::frame() until the time is up or the game is stuck. A frame that finds the run over and
 * game time stopped goes through reportRun(), which also restarts the world. The footprint is
 * shared by all of these steps, so its latest values must be refreshed before they are written.
 */
#include "app/soak.h"

#include "app/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/core/run_summary.h"
#include "game/run/game_state_controller.h"

namespace app {
namespace {

constexpr double kStandStillLimit = 1.0;  // seconds of frames without game time: stuck
constexpr unsigned kMemoryEvery = 60;     // frames between readings of the resident set

// Keeps three decimals: 12.34567 becomes 12.346.
double rounded(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

nlohmann::ordered_json runLine(engine::Engine& engine, const game::RunSummary& run) {
    return {{"scene", engine.scenes().currentBuildIndex()},
            {"seconds", rounded(engine.clock().time())},
            {"score", run.score},
            {"coins", run.coins},
            {"ended", std::string(engine::enumName(run.ended))}};
}

}  // namespace

std::size_t residentKilobytes() {
    // statm: total and resident size in pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    if (!(statm >> total >> resident)) return 0;
    // Pages to kilobytes: 2500 pages of 4096 bytes make 10000.
    return resident * std::size_t(sysconf(_SC_PAGESIZE)) / 1024;
}

// The figures taken here are the baseline for the whole soak, so the world must be loaded before
// this is built. The clock may already be past 0 then, as startGame() runs a frame before entering
// a scene other than 0.
Soak::Soak(engine::Engine& engine, std::ostream& out)
    : engine_(engine), out_(out), runStart_(engine.clock().time()) {
    std::size_t objects = engine.objectCount();
    std::size_t rss = residentKilobytes();
    footprint_ = {objects, objects, objects, objects, rss, rss, rss};
}

void Soak::countObjects() {
    // Counting walks every object: the soak's own cost, not the game's.
    footprint_.objectsEnd = engine_.objectCount();
    footprint_.objectsMax = std::max(footprint_.objectsMax, footprint_.objectsEnd);
}

bool Soak::frame() {
    double before = engine_.clock().time();
    engine_.frame(engine::Clock::kHeadlessStep);
    countObjects();
    if (engine_.clock().frame() % kMemoryEvery == 0) {
        footprint_.rssEnd = residentKilobytes();
        footprint_.rssMax = std::max(footprint_.rssMax, footprint_.rssEnd);
    }
    if (engine_.clock().time() > before) {
        // Progress clears the count, so short stops do not add up to the limit.
        stillFor_ = 0;
        return true;
    }
    // Game time stands still: the game-over panel is up, or the run is paused.
    if (game::currentRunSummary().ended != game::RunEnd::Running) {
        reportRun();
        return true;
    }
    stillFor_ += engine::Clock::kHeadlessStep;
    return stillFor_ < kStandStillLimit;
}

void Soak::reportRun() {
    ++runs_;
    footprint_.rssEnd = residentKilobytes();
    footprint_.rssMax = std::max(footprint_.rssMax, footprint_.rssEnd);
    nlohmann::ordered_json line = {{"run", runs_}};
    line.update(runLine(engine_, game::currentRunSummary()));
    // The clock runs on across restarts, so the run's own length is a difference: a run that began
    // at 30 and is reported at 42.5 lasted 12.5.
    line["run_seconds"] = rounded(engine_.clock().time() - runStart_);
    line["objects"] = footprint_.objectsEnd;
    line["rss_kb"] = footprint_.rssEnd;
    out_ << line.dump() << '\n';

    // The game-over panel's restart, as the player would press it: the same scene again,
    // loaded at the end of the next frame.
    if (auto controller = engine_.findFirst<game::GameStateController>()) controller->OnRestart();
    // The restart takes effect in this frame, so the new run's start time and object count can
    // only be read after it.
    engine_.frame(engine::Clock::kHeadlessStep);
    runStart_ = engine_.clock().time();
    stillFor_ = 0;
    countObjects();
    footprint_.objectsLastRunStart = footprint_.objectsEnd;
}

// Memory is read again because the last sample may be many frames old. Objects need no recount:
// the constructor, frame() and reportRun() each leave a fresh count behind.
void Soak::writeSummary(bool stuck) {
    footprint_.rssEnd = residentKilobytes();
    footprint_.rssMax = std::max(footprint_.rssMax, footprint_.rssEnd);
    nlohmann::ordered_json summary = runLine(engine_, game::currentRunSummary());
    summary["runs"] = runs_;
    summary["stuck"] = stuck;
    summary["objects_start"] = footprint_.objectsStart;
    summary["objects_last_run_start"] = footprint_.objectsLastRunStart;
    summary["objects_end"] = footprint_.objectsEnd;
    summary["objects_max"] = footprint_.objectsMax;
    summary["rss_kb_start"] = footprint_.rssStart;
    summary["rss_kb_end"] = footprint_.rssEnd;
    summary["rss_kb_max"] = footprint_.rssMax;
    out_ << summary.dump() << std::endl;
}

int runSoak(const Options& options, std::ostream& out) {
    engine::Engine engine;
    // Nobody hears a headless run: its sounds advance without being mixed.
    engine.system<engine::Mixer>().setHeadlessCapture(false);
    if (int failed = startGame(engine, options)) return failed;
    auto controller = engine.findFirst<game::GameStateController>();
    if (!controller || !controller->IsGame) {
        std::cerr << "redrun: --soak needs a world, and scene "
                  << engine.scenes().currentBuildIndex() << " holds no run\n";
        return 2;
    }
    // Without --seconds the target is 0, so no frame runs and only the summary is written. The
    // small margin in the loop absorbs rounding in the summed steps: 9.9999999999 already counts
    // as 10 and does not cost an extra frame.
    const double seconds = options.seconds.value_or(0);
    Soak soak(engine, out);
    bool stuck = false;
    while (!stuck && engine.clock().time() + 1e-9 < seconds) stuck = !soak.frame();
    soak.writeSummary(stuck);
    if (stuck) {
        std::cerr << "redrun: game time stood still at " << engine.clock().time()
                  << " s outside a game over; the soak cannot go on\n";
        return 1;
    }
    return 0;
}

}  // namespace app

#pragma once
// --soak: plays one world headless for the whole of --seconds of game time, restarting it after
// every game over as a player pressing "restart" would, all in one process so that whatever a
// run leaves behind adds up. Prints one JSON line per finished run and a summary as the last
// line; errors and warnings go to the log on stderr as in any run.
#include <cstddef>
#include <iostream>

#include "app/options.h"

namespace engine {
class Engine;
}

namespace app {

// The process's resident set in kilobytes (0 where the system does not tell).
std::size_t residentKilobytes();

// What the soak watches: objects and resident memory at the first run's start, now, and the
// highest seen. The objects at the start of the latest run are where a leak across restarts
// shows: every run starts from the same scene file.
struct Footprint {
    std::size_t objectsStart = 0, objectsEnd = 0, objectsMax = 0, objectsLastRunStart = 0;
    std::size_t rssStart = 0, rssEnd = 0, rssMax = 0;  // kilobytes
};

// Drives an engine that is in a world's run, one frame at a time.
class Soak {
public:
    Soak(engine::Engine& engine, std::ostream& out);

    // One frame. When the game-over panel is up, reports the run (a line on `out`) and restarts
    // the world. False once game time has stood still for a second of frames outside a game
    // over (paused, or stuck): nothing in a soak would ever go on from there.
    bool frame();
    // The last line: the current run as a headless summary, the runs and the footprint.
    void writeSummary(bool stuck);

    int runs() const { return runs_; }
    const Footprint& footprint() const { return footprint_; }

private:
    void reportRun();
    void countObjects();

    engine::Engine& engine_;
    std::ostream& out_;
    Footprint footprint_;
    int runs_ = 0;
    double runStart_ = 0;
    double stillFor_ = 0;
};

// The --soak mode. Run lines and the summary go to `out`. Returns 0 when the soak went the
// whole time, 1 when game time stood still outside a game over, 2 when the scene holds no run.
int runSoak(const Options& options, std::ostream& out = std::cout);

}  // namespace app

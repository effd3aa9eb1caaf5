#pragma once
#include <string>

#include "app/options.h"

namespace engine {
class Engine;
}

namespace app {
// The one-line JSON summary of the current scene's run: scene, game seconds, score, coins and
// how it ended, e.g. {"scene": 2, "seconds": 60.0, "score": 57, "coins": 12, "ended": "running"}.
std::string runSummaryLine(engine::Engine& engine);

// Runs the game without a window for the given seconds of game time; prints the one-line
// JSON summary as the last line of standard output. Returns the exit code.
int runHeadless(const Options& options);
}  // namespace app

#pragma once
#include <string>

#include "app/options.h"

namespace engine {
class Engine;
}

namespace app {
// Runs the game without a window for the given seconds of game time; prints the one-line
// JSON summary as the last line of standard output. Returns the exit code.
int runHeadless(const Options& options);
}  // namespace app

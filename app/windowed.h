#pragma once
#include "app/options.h"

namespace app {
// The game in a window: real frame times (capped), vsync, until the window is closed or
// --seconds of game time have passed. Without a display it says so and suggests --headless.
int runWindowed(const Options& options);
}  // namespace app

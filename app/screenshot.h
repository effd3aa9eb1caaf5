#pragma once
#include "app/options.h"

namespace app {
// Runs the game headless for --seconds of game time, then draws the next frame offscreen at
// the screen's size and writes it to --screenshot as a PNG. Needs no display.
int runScreenshot(const Options& options);
}  // namespace app

#pragma once
// What every mode of the program does first: seed, configure the game, load the first scene.
#include "app/options.h"

namespace engine {
class Engine;
}

namespace app {
struct Recording;
// With `replay`, its seed and first scene stand in for the options' and its touches are played,
// from its progress, written into the options' data folder (a replay's scratch folder).
// Returns 0 when the game is ready to run, else the exit code (the reason is on stderr).
int startGame(engine::Engine& engine, const Options& options, const Recording* replay = nullptr);
// Runs fixed-step frames until game time reaches `seconds`, or until it has stood still for a
// second of frames (a paused or finished run has nothing more to show).
void runUntil(engine::Engine& engine, double seconds);
}  // namespace app

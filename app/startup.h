#pragma once
// What every mode of the program does first: seed, configure the game, load the first scene.
#include "app/options.h"

namespace engine {
class Engine;
}

namespace game {
struct Recording;
}

namespace app {
// With `replay`, its seed and first scene stand in for the options' and its touches are played,
// from its progress, written into the options' data folder (a replay's scratch folder).
// Returns 0 when the game is ready to run, else the exit code (the reason is on stderr).
int startGame(engine::Engine& engine, const Options& options,
              const game::Recording* replay = nullptr);
// With --record, saves what the run's Recorder kept; false, with the reason on stderr, when it
// could not. True without --record.
bool saveRecordingOf(engine::Engine& engine, const Options& options);
// Runs fixed-step frames until game time reaches `seconds`, or until it has stood still for a
// second of frames (a paused or finished run has nothing more to show).
void runUntil(engine::Engine& engine, double seconds);
}  // namespace app

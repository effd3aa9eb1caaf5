#pragma once
// What a headless run reports at its end.
#include <string>

namespace game {

struct RunSummary {
    int score = 0;                  // the run's score in the current scene; 0 outside a run
    int coins = 0;                  // coins picked up in the run; 0 outside a run
    std::string ended = "running";  // "running", "died", "caged" or "boss"
};

// The state of the run in the current scene. Scenes without a run report zeros, "running".
// The boss beaten counts before a cage, a cage before a plain death.
RunSummary currentRunSummary();

}  // namespace game

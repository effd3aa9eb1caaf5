#pragma once
// What a headless run reports at its end.
#include <string>

#include "engine/core/enum_names.h"

namespace engine {
class Engine;
}

namespace game {

// How the run in the current scene stands.
enum class RunEnd { Running, Died, Caged, Boss };

struct RunSummary {
    int score = 0;  // the run's score in the current scene; 0 outside a run
    int coins = 0;  // coins picked up in the run; 0 outside a run
    RunEnd ended = RunEnd::Running;
};

// The state of the run in the current scene. Scenes without a run report zeros, "running".
// The boss beaten counts before a cage, a cage before a plain death.
RunSummary currentRunSummary();

// The one-line JSON summary of the current scene's run: scene, game seconds, score, coins and
// how it ended, e.g. {"scene": 2, "seconds": 60.0, "score": 57, "coins": 12, "ended": "running"}.
std::string runSummaryLine(engine::Engine& engine);

}  // namespace game

// As the summary line spells them.
ENGINE_ENUM_NAMES(game::RunEnd, {"running", game::RunEnd::Running}, {"died", game::RunEnd::Died},
                  {"caged", game::RunEnd::Caged}, {"boss", game::RunEnd::Boss});

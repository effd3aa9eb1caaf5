#pragma once
// What a headless run reports at its end.
#include "engine/core/enum_names.h"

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

}  // namespace game

// As the summary line spells them.
ENGINE_ENUM_NAMES(game::RunEnd, {"running", game::RunEnd::Running}, {"died", game::RunEnd::Died},
                  {"caged", game::RunEnd::Caged}, {"boss", game::RunEnd::Boss});

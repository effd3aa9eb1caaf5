#include "game/core/run_summary.h"

namespace game {

// No scene of this build holds a run yet, so there is nothing to read but the defaults.
RunSummary currentRunSummary() {
    return {};
}

}  // namespace game

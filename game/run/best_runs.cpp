/*
 * Answers requests for a world's best run from the installed source, or from this device's
 * recorder when none is set.
 */
#include "game/run/best_runs.h"

#include <utility>

#include "game/run/run_recorder.h"

namespace game {
namespace {
BestRunSource& source() {
    // A local static is built on first use, so a source can be set even during static
    // initialisation.
    static BestRunSource s;
    return s;
}
}  // namespace

void setBestRunSource(BestRunSource s) {
    source() = std::move(s);
}

void findBestRun(int scene, BestRunAnswer answer) {
    if (source()) {
        source()(scene, std::move(answer));
        return;
    }
    answer(deviceBestRun(scene));
}

std::optional<Recording> deviceBestRun(int scene) {
    const RunRecorder* recorder = runRecorder();
    const FinishedRun* best = recorder ? recorder->bestOf(scene) : nullptr;
    return best ? std::optional(best->recording) : std::nullopt;
}

}  // namespace game

#include "game/run/online_play.h"

#include <string>
#include <utility>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/games_service.h"
#include "game/run/all_game_controller.h"
#include "game/run/best_runs.h"
#include "game/run/run_recorder.h"
#include "game/run/watcher.h"
#include "game/services/gp_leaderboard.h"

namespace game {
namespace {

// The world's best run of every player from the service; the device's own when the service
// has none to ask for (no server, no board) or did not answer with one.
void bestRunOfAllPlayers(int scene, BestRunAnswer answer) {
    const std::string* board = leaderboardOfLevel(scene - AllGameController::kFirstWorldScene);
    auto own = [scene, answer](const std::string& why) {
        if (!why.empty()) engine::log::info("The best run of all players is not at hand: " + why);
        answer(deviceBestRun(scene));
    };
    if (!board) return own("");
    const bool asked = engine::gamesService().fetchBestRun(*board, [own, answer](std::string text) {
        if (text.empty()) return own("");
        std::string error;
        std::optional<Recording> run = parseRecording(text, error);
        if (!run) return own(error);
        answer(std::move(run));
    });
    if (!asked) own("");
}

}  // namespace

bool watchRecordingText(const std::string& text) {
    std::string error;
    std::optional<Recording> run = parseRecording(text, error);
    if (run && watch(*run, error)) {
        engine::log::info("Watching a run of scene " + std::to_string(run->scene));
        return true;
    }
    engine::log::warning("The run cannot be watched: " + error);
    return false;
}

OnlinePlay::OnlinePlay(engine::Engine& engine)
    : engine_(engine), recorder_(engine.findSystem<RunRecorder>()) {
    engine.scenes().onSceneLoading.add(this, &OnlinePlay::onLoading);
    if (recorder_) recorder_->onRunFinished.add(this, &OnlinePlay::onRunFinished);
    setBestRunSource(bestRunOfAllPlayers);
}

OnlinePlay::~OnlinePlay() {
    setBestRunSource({});
    if (recorder_) recorder_->onRunFinished.remove(this, &OnlinePlay::onRunFinished);
    engine_.scenes().onSceneLoading.remove(this, &OnlinePlay::onLoading);
}

// The service may be put in place after the game was configured (a test's, a platform's), but
// always before a scene loads; a watch's stand-in takes no watcher.
void OnlinePlay::onLoading(int) {
    engine::gamesService().setWatcher([](std::string recording) { watchRecordingText(recording); });
}

// The run's end is no longer play: its text is made now, once.
void OnlinePlay::onRunFinished(const FinishedRun& run) {
    SubmitRun(run.recording.scene - AllGameController::kFirstWorldScene,
              recordingText(run.recording), run.summary.score, run.summary.coins,
              std::string(engine::enumName(run.summary.ended)));
}

}  // namespace game

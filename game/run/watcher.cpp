/*
 * Plays a recorded run inside the running game and then puts the player's own state back. watch()
 * checks the recording, saves the clock, swaps in scratch settings and a signed-out games service,
 * and asks for the world's scene. onLoading() sets the clock as that scene loads, and endFrame()
 * then drives the replayer frame by frame until a back tap calls stop(). restore() undoes the
 * swaps as the return scene loads. state_ ties these steps together: Idle, Loading, Playing,
 * Leaving, then Idle again.
 */
#include "game/run/watcher.h"

#include <utility>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template_library.h"
#include "engine/services/games_service.h"
#include "engine/storage/store_service.h"
#include "engine/ui/ui_button.h"
#include "game/core/s_player_prefs.h"
#include "game/run/all_game_controller.h"
#include "game/run/run_recorder.h"

namespace game {
namespace {

// Both names must match the scene data: without the template no bar is copied in, and a button
// under another name is not seen by backTapped().
constexpr const char* kBarTemplate = "WatchBar";
constexpr const char* kBackButton = "WatchBackButton";

// What a watched run talks to: nobody is signed in, so the run posts no score, unlocks nothing
// and counts no event of the player's.
class SignedOutService final : public engine::GamesService {
public:
    void initialise() override {}
    // False makes AchieveNow, SubmitRun and GPLeaderboard::PostScore return before they send
    // anything.
    bool isSignedIn() const override { return false; }
    void signIn(std::function<void(bool)> done, bool) override { fail(std::move(done)); }
    void signOut() override {}
    void reportScore(long long, std::string, std::function<void(bool)> done) override {
        fail(std::move(done));
    }
    void unlockAchievement(std::string, std::function<void(bool)> done) override {
        fail(std::move(done));
    }
    void incrementEvent(std::string, int) override {}
    void showAllLeaderboards() override {}
    void showLeaderboard(std::string) override {}
    void showAchievements() override {}

private:
    // Answers come later, never inside the call.
    static void fail(std::function<void(bool)> done) {
        // An empty std::function throws when called, so a request without a callback posts
        // nothing.
        if (done) engine::Engine::current().mainThread()->post([done] { done(false); });
    }
};

}  // namespace

Watcher::Watcher(engine::Engine& engine) : engine_(engine), replayer_(engine) {
    engine.scenes().onSceneLoading.add(this, &Watcher::onLoading);
}

Watcher::~Watcher() {
    engine_.scenes().onSceneLoading.remove(this, &Watcher::onLoading);
}

// Each refusal returns before the first swap, so a false result leaves the player's settings,
// service and clock as they were.
bool Watcher::watch(const Recording& recording, std::string& error) {
    if (state_ != State::Idle) {
        error = "a replay is already being watched";
        return false;
    }
    if (!recording.start) {
        error = "it was recorded from the program's start, not as a run of the game";
        return false;
    }
    if (recording.scene < AllGameController::kFirstWorldScene ||
        recording.scene >= engine_.scenes().sceneCount()) {
        error = "it names no world (scene " + std::to_string(recording.scene) + ")";
        return false;
    }
    if (!playableHere(recording, error)) return false;

    recording_ = recording;
    const int here = engine_.scenes().currentBuildIndex();
    // A negative index gives no scene to go back to, so it ends in the menu, as a world does.
    returnScene_ = here >= AllGameController::kFirstWorldScene || here < 0
                       ? AllGameController::kMenuScene
                       : here;
    const engine::Clock& clock = engine_.clock();
    savedTime_ = clock.time();
    savedUnscaledTime_ = clock.unscaledTime();
    savedTimeScale_ = clock.timeScale();
    watchedFor_ = 0;

    // The run's own progress, in settings of its own; the player's sound setting stays.
    const int muted = SPlayerPrefs::GetInt("SET_MUTED", 0);
    // The mute setting has to be read before this line and written after it: from here on
    // SPlayerPrefs works on the scratch settings.
    scratch_ = std::make_unique<engine::ScratchSettings>();
    writeProgress(recording_.progress);
    SPlayerPrefs::SetInt("SET_MUTED", muted);
    // The controller holds progress it read earlier, so it has to read again whenever the settings
    // behind it change; restore() does the same.
    if (auto game = AllGameController::instance()) game->loadProgress();
    playerService_ = engine::swapGamesService(std::make_unique<SignedOutService>());

    if (RunRecorder* recorder = engine_.findSystem<RunRecorder>())
        recorder->seedNextRun(recording_.seed, false);
    engine_.system<engine::Input>().takeOver(true);
    engine_.scenes().load(recording_.scene);
    state_ = State::Loading;
    return true;
}

void Watcher::onLoading(int buildIndex) {
    if (state_ == State::Loading && buildIndex == recording_.scene) {
        // The world begins at the clock the run's did (see RunRecorder).
        engine_.clock().resumeAt(recording_.start->time, recording_.start->unscaledTime,
                                 recording_.start->timeScale);
    } else if (state_ == State::Leaving) {
        restore();
    }
}

void Watcher::stop() {
    if (state_ == State::Idle || state_ == State::Leaving) return;
    engine_.scenes().load(returnScene_);
    state_ = State::Leaving;
}

// The player's before the scene they return to is made, so that it reads their progress.
void Watcher::restore() {
    // Scaled time resumes where it stood, while unscaled time moves on by the real seconds
    // watched: saved at 100 with 40 watched, it resumes at 140.
    engine_.clock().resumeAt(savedTime_, savedUnscaledTime_ + watchedFor_, savedTimeScale_);
    // The scratch settings go before loadProgress(), which then reads the player's own.
    scratch_.reset();
    if (auto game = AllGameController::instance()) game->loadProgress();
    engine::swapGamesService(std::move(playerService_));
    engine_.system<engine::Input>().takeOver(false);
    if (RunRecorder* recorder = engine_.findSystem<RunRecorder>()) recorder->forgetNextSeed();
    recording_ = Recording{};
    state_ = State::Idle;
}

// Both inputs are taken before the first return, so a press made in the same frame as the back key
// is not left waiting.
bool Watcher::backTapped(engine::Engine& engine) {
    engine::Input& input = engine.system<engine::Input>();
    const bool back = input.takePlayerBack();
    const std::optional<engine::Vec2> press = input.takePlayerPress();
    if (back) return true;
    if (!press) return false;
    for (auto& button : engine::findAll<engine::UIButton>()) {
        if (button->object().name() != kBackButton) continue;
        const auto rect = button->rectPixels(engine::Camera::main().get());
        if (rect && rect->contains(*press)) return true;
    }
    return false;
}

void Watcher::endFrame(engine::Engine& engine) {
    switch (state_) {
        case State::Idle:
        case State::Leaving:
            return;
        case State::Loading: {
            // Until the world is the current scene there is nothing to replay into, so the state
            // stays Loading and the next frame asks again.
            if (engine.scenes().currentBuildIndex() != recording_.scene) return;
            // The world loaded in this frame, the recording's frame 0.
            const std::optional<engine::Vec2> held = replayer_.playInWorld(engine, recording_);
            engine.system<engine::Input>().takeOver(true, held);
            if (auto bar = engine.templates().find(kBarTemplate)) engine.copy(*bar);
            state_ = State::Playing;
            break;
        }
        case State::Playing:
            watchedFor_ += engine.clock().unscaledStep();
            // Returning here keeps the replayer from setting one more recorded step once the
            // player is leaving.
            if (backTapped(engine)) {
                stop();
                return;
            }
            break;
    }
    replayer_.endFrame(engine);
    // When the recorded steps run out no step is set, but the state stays Playing, so the run's
    // end stays up until the player goes back.
    if (auto step = replayer_.nextStep()) engine.clock().setNextStep(*step);
}

// Null both when no engine is current and when the engine has no Watcher, so callers test it as
// watch() below does.
Watcher* watcher() {
    engine::Engine* engine = engine::Engine::currentOrNull();
    return engine ? engine->findSystem<Watcher>() : nullptr;
}

bool watch(const Recording& recording, std::string& error) {
    Watcher* w = watcher();
    if (!w) {
        error = "the game is not running";
        return false;
    }
    return w->watch(recording, error);
}

}  // namespace game

#pragma once
// A recorded run played in its world inside the running game, for the player to watch (a board
// entry's best run, the world's best offered at a run's end): the character moves by the
// recorded touches, at the recorded frame steps, and the HUD counts the run's score. The
// player's own touches reach nothing but the watch's back button; it and the back key return
// to where the player came from (the scene watched from, or the menu from a world), at any
// time, also after the run's end is on screen.
//
// Nothing of the player's changes: the run plays from its own progress in scratch settings,
// against a games service nobody is signed in to, and is not recorded as a run of the player.
// Touches are scaled from the recorded screen to the player's: a run recorded on a screen of
// another shape plays on this one's camera bounds, so only a screen of the recorded shape
// shows it exactly as it was played.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/system.h"
#include "game/run/recording.h"

namespace engine {
class GamesService;
class ScratchSettings;
class SceneObject;
}  // namespace engine

namespace game {

class Watcher final : public engine::System {
public:
    explicit Watcher(engine::Engine& engine);
    ~Watcher() override;
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Starts watching at the end of this frame; false, with the reason in `error`, when the
    // recording is not a run the game recorded in play, names no world, or was made by another
    // version or other scene files, or a replay is already being watched.
    bool watch(const Recording& recording, std::string& error);
    bool isWatching() const { return state_ != State::Idle; }
    // Every recorded frame has played (the run's end is on screen).
    bool isOver() const { return state_ == State::Playing && !replayer_.nextStep(); }
    // Back to where the player came from, at the end of this frame.
    void stop();

    void endFrame(engine::Engine& engine) override;

private:
    enum class State { Idle, Loading, Playing, Leaving };
    void onLoading(int buildIndex);
    void restore();
    bool backTapped(engine::Engine& engine);

    engine::Engine& engine_;
    State state_ = State::Idle;
    Recording recording_;
    Replayer replayer_;
    int returnScene_ = 0;
    double savedTime_ = 0, savedUnscaledTime_ = 0;
    float savedTimeScale_ = 1;
    double watchedFor_ = 0;  // real seconds
    std::unique_ptr<engine::ScratchSettings> scratch_;
    std::unique_ptr<engine::GamesService> playerService_;
};

// The running game's watcher; none where the game was not configured.
Watcher* watcher();
// Watches `recording` in the running game (see Watcher::watch): the entry point of the boards
// screen and of the game-over panel's offer.
bool watch(const Recording& recording, std::string& error);

}  // namespace game

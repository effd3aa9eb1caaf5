#pragma once
// Joins the games service to the runs played and watched in the game: a run that ends goes to
// the service (which sends it when it is the player's new best on the world's board), a board
// entry's "watch" plays its run in the world, and the game-over panel offers the world's best
// run of every player when the service can fetch it, else the device's own.
#include <string>

#include "engine/system.h"

namespace game {

struct FinishedRun;
class RunRecorder;

class OnlinePlay final : public engine::System {
public:
    explicit OnlinePlay(engine::Engine& engine);
    ~OnlinePlay() override;
    OnlinePlay(const OnlinePlay&) = delete;
    OnlinePlay& operator=(const OnlinePlay&) = delete;

private:
    void onLoading(int buildIndex);
    void onRunFinished(const FinishedRun& run);

    engine::Engine& engine_;
    RunRecorder* recorder_;  // made before this, gone after (systems go in reverse)
};

// Plays a recording (JSON text) handed over by the games service; false, with the reason
// logged, when it is not one this game can play.
bool watchRecordingText(const std::string& text);

}  // namespace game

#pragma once
// Every run of a world is recorded as it is played, from the world's load to the run's end, so
// that it can be replayed anywhere (`redrun --headless --replay`, a server checking a best, a
// player watching it) to the summary it ended with.
//
// A world's load sets the random generator to a fresh seed drawn from it (a replay sets the
// recorded one instead) and keeps the clock, the progress read, the scenes' digest and the
// version; frame 0 of the recording stands for the play before the world (the finger already
// down, if any) and the world's frames follow. Only the room reserved at the start is used in
// play: a run longer than kReservedFrames frames of touches grows its lists.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/scene/event.h"
#include "engine/system.h"
#include "game/core/run_summary.h"
#include "game/run/recording.h"

namespace game {

struct FinishedRun {
    Recording recording;
    RunSummary summary;
    std::string summaryLine;  // as the headless program prints it (runSummaryLine)
};

class RunRecorder final : public engine::System {
public:
    // Twenty minutes at 60 frames a second, each frame with its own step and touch.
    static constexpr std::size_t kReservedFrames = 72'000;

    explicit RunRecorder(engine::Engine& engine);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // The seed the next world's load sets, instead of a fresh one (a replay's); a run being
    // watched is not recorded.
    void seedNextRun(std::uint64_t seed, bool record = true) {
        nextSeed_ = seed;
        recordNext_ = record;
    }

    // Drops a seed set for a load that did not come (a watch left before its world loaded).
    void forgetNextSeed() {
        nextSeed_.reset();
        recordNext_ = true;
    }

    bool isRecording() const { return recording_; }
    // The run being recorded, or the last one.
    const Recording& recording() const { return current_; }
    // The last run that ended (died, caged, the boss beaten), none before the first.
    const std::optional<FinishedRun>& lastFinished() const { return finished_; }
    // The best run of the world that ended since the game started (by score), none before one.
    const FinishedRun* bestOf(int scene) const;
    // Raised in the frame a run ends, with its recording and summary.
    engine::Event<const FinishedRun&> onRunFinished;

    void endFrame(engine::Engine& engine) override;

private:
    void onLoading(int buildIndex);

    engine::Engine& engine_;
    Recording current_;
    std::optional<FinishedRun> finished_;
    std::map<int, FinishedRun> best_;
    std::optional<std::uint64_t> nextSeed_;
    bool recordNext_ = true;
    std::optional<std::string> digest_;  // the scene files do not change while the game runs
    std::int64_t frame_ = 0;
    bool recording_ = false;
    bool skipFrame_ = false;  // the frame the world loaded in is frame 0, already kept
};

// The running engine's recorder of runs; none where the game was not configured.
RunRecorder* runRecorder();

}  // namespace game

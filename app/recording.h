#pragma once
// --record and --replay: a run kept as its seed, its first scene, and per frame what the
// finger did, and played back through the same input as a finger, so the game cannot tell a
// replay from the run it was recorded from.
//
// Frames count from the program's first frame. Only frames where the touch changed are kept
// (a stationary finger needs nothing fed to stay where it is); the frame steps are kept in
// runs of equal steps, so a windowed run's real frame times replay as they were.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/input/touch.h"
#include "engine/system.h"

namespace app {

// The longest recording replayed: the longest run the command line asks for (kMaxSeconds) at
// the headless step, 21.6 million frames.
constexpr std::int64_t kMaxRecordedFrames = 21'600'000;
static_assert(kMaxRecordedFrames == std::int64_t(kMaxSeconds * 60));
// A recording holds at most one touch a frame, some 45 bytes: an hour of a finger moving in
// every frame is about 10 MB, so this is six hours of that, and more of real play, which
// lifts the finger. It keeps hostile input from taking gigabytes to read.
constexpr std::uintmax_t kMaxRecordingBytes = std::uintmax_t(64) << 20;

struct Recording {
    struct Touch {
        std::int64_t frame = 0;
        engine::TouchPhase phase = engine::TouchPhase::Began;
        engine::Vec2 position;  // pixels, y up; unused when the touch ended
    };
    struct ScreenSize {
        std::int64_t frame = 0;
        int width = 0;
        int height = 0;
    };
    struct Steps {
        float step = 0;
        std::int64_t count = 0;
    };
    std::uint64_t seed = 0;
    int scene = 0;
    std::vector<ScreenSize> screens;  // the screen's size from each listed frame on
    std::vector<Steps> steps;
    std::vector<Touch> touches;  // in frame order

    std::int64_t frameCount() const;
};

bool saveRecording(const Recording& recording, const std::filesystem::path& file,
                   std::string& error);
// None, with the reason in `error`, when the file cannot be read or is not a recording.
std::optional<Recording> loadRecording(const std::filesystem::path& file, std::string& error);

// With --record, saves what the run's Recorder kept; false, with the reason on stderr, when it
// could not. True without --record.
bool saveRecordingOf(engine::Engine& engine, const Options& options);

// Keeps each frame's step, screen size and touch, as the input saw it (also under a hold).
class Recorder : public engine::System {
public:
    explicit Recorder(engine::Engine&) {}
    // Before the program's first frame: what the replay starts from.
    void start(std::uint64_t seed, int scene);
    void endFrame(engine::Engine& engine) override;
    const Recording& recording() const { return recording_; }

private:
    Recording recording_;
    std::int64_t frame_ = 0;
};

// Feeds a recording's touches and screen sizes to the input, each in time for its frame.
class Replayer : public engine::System {
public:
    explicit Replayer(engine::Engine&) {}
    // Before the program's first frame, whose touch is fed at once.
    void play(engine::Engine& engine, Recording recording);
    void endFrame(engine::Engine& engine) override;
    // The step of the next frame; none once every recorded frame has run.
    std::optional<float> nextStep() const;

private:
    void feed(engine::Engine& engine);
    Recording recording_;
    std::int64_t frame_ = 0;  // the next frame to run
    std::size_t touchAt_ = 0;
    std::size_t screenAt_ = 0;
    std::size_t stepAt_ = 0;       // the run of steps frame_ is in
    std::int64_t stepsBegin_ = 0;  // the frame that run begins at
};

}  // namespace app

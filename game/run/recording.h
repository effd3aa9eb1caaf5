#pragma once
// --record and --replay: a run kept as its seed, its first scene, and per frame what the
// finger did, and played back through the same input as a finger, so the game cannot tell a
// replay from the run it was recorded from.
//
// A run's course also depends on the saved progress it starts from (the first victory over the
// boss pays 100 coins once), on the scene files and on the program: a recording keeps the
// progress a run reads, a digest of the scene files and the program's version, and a replay
// plays from that progress in a scratch data folder of its own, on the same scenes and version.
//
// Frames count from the program's first frame (for a run the game recorded in play, frame 0
// stands for the play before its world and holds no more than the finger already down). Only frames
// where the touch changed are kept (a stationary finger needs nothing fed to stay where it is); the
// frame steps are kept in runs of equal steps, so a windowed run's real frame times replay as they
// were.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/input/touch.h"
#include "engine/system.h"

namespace engine {
class Input;
}

namespace game {

// The longest recording replayed: the longest run the command line asks for (100 hours) at
// the headless step, 21.6 million frames.
constexpr double kMaxRecordedSeconds = 360000;
constexpr std::int64_t kMaxRecordedFrames = 21'600'000;
static_assert(kMaxRecordedFrames == std::int64_t(kMaxRecordedSeconds * 60));
// The screen sides a recording may give, those the command line takes.
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 4096;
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
    // The back key and the focus lost and back: each pauses or resumes a run.
    enum class Signal { Back, Pause, Resume };
    struct Signalled {
        std::int64_t frame = 0;
        Signal signal = Signal::Back;
    };
    // A run the game recorded as it was played began in a world loaded after other play: its
    // replay goes to the world after the first frame, as a recording from the program's start
    // does, and there sets the generator to the seed and the clock to where the run's began.
    struct RunStart {
        double time = 0;
        double unscaledTime = 0;
        float timeScale = 1;
    };
    std::string version;  // the program's
    std::string scenes;   // sceneDigest() of the program that recorded it
    // The saved progress the run started from, by logical key (see progressKeys()).
    std::map<std::string, int> progress;
    std::uint64_t seed = 0;
    int scene = 0;
    std::vector<ScreenSize> screens;  // the screen's size from each listed frame on
    std::vector<Steps> steps;
    std::vector<Touch> touches;      // in frame order
    std::vector<Signalled> signals;  // in frame order
    std::optional<RunStart> start;   // none: the seed was set at the program's start

    std::int64_t frameCount() const;
};

// The saved keys a recording keeps, with the values the game can save under each.
struct ProgressKey {
    std::string key;
    int least = 0;
    int most = 0;
};
const std::vector<ProgressKey>& progressKeys();

// The program's version, as the build sets it.
const char* programVersion();
// SHA-256, in hex, over the build list and the scene files and templates it loads; none, with
// the reason in `error`, when one cannot be read.
std::optional<std::string> sceneDigest(std::string& error);

// The file's text: one line of JSON, the same bytes for the same recording however it was
// read.
std::string recordingText(const Recording& recording);
bool saveRecording(const Recording& recording, const std::filesystem::path& file,
                   std::string& error);
// None, with the reason in `error`, when the file cannot be read or is not a recording.
std::optional<Recording> loadRecording(const std::filesystem::path& file, std::string& error);
// The same for a recording's text, as a file holds it.
std::optional<Recording> parseRecording(const std::string& text, std::string& error);

// False, with the reason in `error`, when the recording was made by another version of the
// program or with other scene files: its touches would play another game.
bool playableHere(const Recording& recording, std::string& error);

// The progress of the settings store of the current engine's data folder, and the same written
// into it (a replay's scratch folder, before the game reads it).
std::map<std::string, int> readProgress();
void writeProgress(const std::map<std::string, int>& progress);

// A fresh folder for a replay's saved progress, removed with everything in it when this ends.
class ScratchFolder {
public:
    // Empty path, with the reason in `error`, when none could be made.
    explicit ScratchFolder(std::string& error);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Appends one frame of `engine` to the recording as frame `frame`: its step, the screen's size
// when it changed, and what the input saw (also under a hold): its touch when it changed, the
// back key and focus changes.
void recordFrame(engine::Engine& engine, std::int64_t frame, Recording& recording);

// Keeps each frame's step, screen size, touch and signals, as the input saw them.
class Recorder : public engine::System {
public:
    explicit Recorder(engine::Engine&) {}
    // Before the program's first frame, with the game configured: what the replay starts from
    // (the seed, the first scene, and the progress, scenes and version of this run).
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
    // For a run the game recorded in play, watched in the running game: frame 0 (the frame
    // the world loaded in) counts as run, so the next endFrame feeds frame 1. The screen stays
    // the player's; touches are scaled from the recorded screen to it. The finger down at
    // frame 0, if any, is returned for the input to hold.
    std::optional<engine::Vec2> playInWorld(engine::Engine& engine, Recording recording);
    // The step of the next frame; none once every recorded frame has run.
    std::optional<float> nextStep() const;

private:
    void feed(engine::Engine& engine);
    Recording recording_;
    std::int64_t frame_ = 0;  // the next frame to run
    std::size_t touchAt_ = 0;
    std::size_t screenAt_ = 0;
    std::size_t signalAt_ = 0;
    std::size_t stepAt_ = 0;  // the run of steps frame_ is in
    bool setsScreen_ = true;
    engine::Vec2 touchScale_{1, 1};
    std::int64_t stepsBegin_ = 0;  // the frame that run begins at
};

}  // namespace game

ENGINE_ENUM_NAMES(game::Recording::Signal, {"back", game::Recording::Signal::Back},
                  {"pause", game::Recording::Signal::Pause},
                  {"resume", game::Recording::Signal::Resume});

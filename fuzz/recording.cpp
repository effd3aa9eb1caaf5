// Fuzzes the recording loader: each input is written as a recording file and read back with
// loadRecording. A refusal must say why; a recording it accepts must keep the promises a
// replay relies on (every field in its range, the frames in order), and its first frames are
// fed through the real Replayer into a bare engine, whose steps and screen size must be the
// recorded ones.
//
// The game itself is not started: configuring it and loading a scene for every input would
// cost a tenth of a second each, and the replay's effect on the game is the recorded run's
// own business. One engine serves every input, left as it was found after each.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "app/options.h"
#include "engine/core/enum_names.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/testing/stage.h"
#include "engine/time/clock.h"
#include "game/run/recording.h"

namespace {

// Enough to walk past a first run of steps and a first screen change, and cheap.
constexpr std::int64_t kReplayedFrames = 8;

// Never deleted at exit: the engine's own statics may already be gone then.
engine::testing::Stage* stage = nullptr;
std::filesystem::path input;

void check(bool promise) {
    if (!promise) std::abort();
}

void checkFields(const game::Recording& r) {
    check(r.scene >= 0);
    std::int64_t frames = 0;
    double seconds = 0;
    for (const auto& s : r.steps) {
        check(std::isfinite(s.step) && s.step >= 0 && s.step <= engine::Clock::kMaxRealStep);
        check(s.count >= 0 && s.count <= game::kMaxRecordedFrames);
        frames += s.count;
        seconds += double(s.step) * double(s.count);
    }
    // The longest run ends in the first frame at or past its time: up to one step beyond.
    check(frames <= game::kMaxRecordedFrames &&
          seconds <= game::kMaxRecordedSeconds + double(engine::Clock::kMaxRealStep));
    check(r.frameCount() == frames);

    std::int64_t last = 0;
    for (const auto& s : r.screens) {
        check(s.frame >= last && s.frame <= game::kMaxRecordedFrames);
        check(s.width >= game::kMinScreenSide && s.width <= game::kMaxScreenSide);
        check(s.height >= game::kMinScreenSide && s.height <= game::kMaxScreenSide);
        last = s.frame;
    }
    last = 0;
    for (const auto& t : r.touches) {
        check(t.frame >= last && t.frame <= game::kMaxRecordedFrames);
        check(engine::enumName(t.phase) != "?");
        check(std::isfinite(t.position.x) && std::isfinite(t.position.y));
        last = t.frame;
    }
}

// The step of `frame` as the recording lists it: runs of no frames take none.
std::optional<float> stepOf(const game::Recording& r, std::int64_t frame) {
    for (const auto& s : r.steps) {
        if (frame < s.count) return s.step;
        frame -= s.count;
    }
    return std::nullopt;
}

void replayFirstFrames(const game::Recording& r) {
    engine::Engine& engine = stage->engine();
    engine::Screen& screen = engine.service<engine::Screen>();
    const int width = screen.width(), height = screen.height();
    auto& replayer = engine.system<game::Replayer>();
    replayer.play(engine, r);
    for (std::int64_t frame = 0;; ++frame) {
        // What the replay has fed by now: the last screen size listed up to this frame.
        int w = width, h = height;
        for (const auto& s : r.screens)
            if (s.frame <= frame) w = s.width, h = s.height;
        check(screen.width() == w && screen.height() == h);

        const std::optional<float> step = replayer.nextStep();
        check(step == stepOf(r, frame));
        if (!step || frame == kReplayedFrames) break;
        engine.frame(*step);
    }
    // Back as it was: no recording left to feed, the finger up, the screen's first size.
    replayer.play(engine, game::Recording{});
    engine.system<engine::Input>().cancel();
    screen.setSize(width, height);
    engine.frame(engine::Clock::kHeadlessStep);
    stage->log().clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!stage) {
        stage = new engine::testing::Stage();
        stage->engine().addSystem<game::Replayer>();
        input = stage->tempFolder() / "input.rec";
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(stage->tempFolder(), ignored);
        });
    }
    {
        std::ofstream f(input, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::string error;
    const std::optional<game::Recording> recording = game::loadRecording(input, error);
    if (!recording) {
        check(!error.empty());  // a refusal always says why
        return 0;
    }
    checkFields(*recording);
    replayFirstFrames(*recording);
    return 0;
}

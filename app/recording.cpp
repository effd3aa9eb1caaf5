/*
 * Turns a run into a compact record of frame steps, screen sizes and touch changes, stores it as
 * JSON, and feeds it back as input. At the end of a frame the recorder notes what differed under
 * that frame's index, then moves its counter on. The replayer works one step ahead: it delivers
 * frame 0's events when play begins, and at each frame's end those of the next. Both sides must
 * therefore start before the first frame, or the indexes no longer line up.
 */
#include "app/recording.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/core/enum_names.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"

namespace app {
namespace {
// Written into the file and compared for equality on loading, so changing it makes files saved
// under the old number unreadable.
constexpr int kFormat = 1;
}  // namespace

// Sums the run lengths: runs of 3 and 2 frames give 5, and no runs give 0.
std::int64_t Recording::frameCount() const {
    std::int64_t n = 0;
    for (const Steps& s : steps) n += s.count;
    return n;
}

bool saveRecording(const Recording& recording, const std::filesystem::path& file,
                   std::string& error) {
    // Starting from explicit arrays makes an empty list come out as [] instead of null.
    nlohmann::json touches = nlohmann::json::array();
    for (const Recording::Touch& t : recording.touches)
        touches.push_back(
            {t.frame, std::string(engine::enumName(t.phase)), t.position.x, t.position.y});
    nlohmann::json screens = nlohmann::json::array();
    for (const Recording::ScreenSize& s : recording.screens)
        screens.push_back({s.frame, s.width, s.height});
    nlohmann::json steps = nlohmann::json::array();
    for (const Recording::Steps& s : recording.steps) steps.push_back({s.step, s.count});
    nlohmann::ordered_json out = {
        {"redrun-recording", kFormat}, {"seed", recording.seed}, {"scene", recording.scene},
        {"screens", screens},          {"steps", steps},         {"touches", touches}};
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << out.dump() << '\n';
    // Closing flushes the buffer, so a full disk shows up in the check below, which also covers a
    // failed open.
    f.close();
    if (!f) {
        error = "cannot write the recording " + file.string() + ": " + std::strerror(errno);
        // A cut-off recording must not be left to replay; a device such as /dev/full stays.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

std::optional<Recording> loadRecording(const std::filesystem::path& file, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = "cannot read the recording " + file.string();
        return std::nullopt;
    }
    // Wrong JSON, a missing key or a wrong type throws, as do the checks below; the catch turns
    // them all into `error` and the half-filled recording is dropped.
    try {
        nlohmann::json in = nlohmann::json::parse(f);
        if (in.value("redrun-recording", 0) != kFormat)
            throw std::runtime_error("it is not a recording of this version of the game");
        Recording r;
        r.seed = in.at("seed").get<std::uint64_t>();
        r.scene = in.at("scene").get<int>();
        for (const auto& s : in.at("screens"))
            r.screens.push_back(
                {s.at(0).get<std::int64_t>(), s.at(1).get<int>(), s.at(2).get<int>()});
        for (const auto& s : in.at("steps")) {
            Recording::Steps steps{s.at(0).get<float>(), s.at(1).get<std::int64_t>()};
            // Written as a negation so that NaN, which fails every comparison, is refused too.
            if (!(steps.step >= 0) || steps.count < 0)
                throw std::runtime_error("a frame step is out of range");
            r.steps.push_back(steps);
        }
        std::int64_t last = -1;
        for (const auto& t : in.at("touches")) {
            Recording::Touch touch;
            touch.frame = t.at(0).get<std::int64_t>();
            auto phase = engine::enumValue<engine::TouchPhase>(t.at(1).get<std::string>());
            if (!phase) throw std::runtime_error("unknown touch phase " + t.at(1).dump());
            // Equal frames pass, a step back does not: feed() stops at the first touch still to
            // come, so an earlier one behind it would arrive late.
            if (touch.frame < last) throw std::runtime_error("touches out of frame order");
            last = touch.frame;
            touch.phase = *phase;
            touch.position = {t.at(2).get<float>(), t.at(3).get<float>()};
            r.touches.push_back(touch);
        }
        return r;
    } catch (const std::exception& e) {
        error = "the recording " + file.string() + " cannot be replayed: " + e.what();
        return std::nullopt;
    }
}

bool saveRecordingOf(engine::Engine& engine, const Options& options) {
    if (options.record.empty()) return true;
    std::string error;
    if (saveRecording(engine.system<Recorder>().recording(), options.record, error)) return true;
    std::cerr << "redrun: " << error << '\n';
    return false;
}

void Recorder::start(std::uint64_t seed, int scene) {
    recording_ = Recording{};
    recording_.seed = seed;
    recording_.scene = scene;
    frame_ = 0;
}

void Recorder::endFrame(engine::Engine& engine) {
    const float step = engine.clock().unscaledStep();
    // Steps of 0.02, 0.02 and 0.03 become {0.02, 2} and {0.03, 1}: a new run opens at 0 and the
    // increment below counts this frame in.
    if (recording_.steps.empty() || recording_.steps.back().step != step)
        recording_.steps.push_back({step, 0});
    ++recording_.steps.back().count;

    // The first frame finds the list empty and so notes its size, which gives the replay a size to
    // set before anything runs.
    const engine::Screen& screen = engine.service<engine::Screen>();
    if (recording_.screens.empty() || recording_.screens.back().width != screen.width() ||
        recording_.screens.back().height != screen.height())
        recording_.screens.push_back({frame_, screen.width(), screen.height()});

    const auto& touch = engine.system<engine::Input>().heldTouch();
    if (touch && touch->phase != engine::TouchPhase::Stationary)
        recording_.touches.push_back({frame_, touch->phase, touch->position});
    ++frame_;
}

void Replayer::play(engine::Engine& engine, Recording recording) {
    recording_ = std::move(recording);
    frame_ = 0;
    // Both cursors only move forward in feed(), so a new recording needs them back at the start.
    touchAt_ = screenAt_ = 0;
    feed(engine);
}

void Replayer::endFrame(engine::Engine& engine) {
    ++frame_;
    feed(engine);
}

// The input turns a press into Began, the moves before a frame into that frame's Moved at the
// last position, and a release into Ended: one raw event per recorded change rebuilds it.
void Replayer::feed(engine::Engine& engine) {
    // Sizes go in ahead of the touches of the same frame.
    while (screenAt_ < recording_.screens.size() && recording_.screens[screenAt_].frame <= frame_) {
        const Recording::ScreenSize& s = recording_.screens[screenAt_++];
        engine.service<engine::Screen>().setSize(s.width, s.height);
    }
    engine::Input& input = engine.system<engine::Input>();
    // The loop hands over every touch due by now, several for one frame included, and leaves later
    // ones for a following call.
    while (touchAt_ < recording_.touches.size() && recording_.touches[touchAt_].frame <= frame_) {
        const Recording::Touch& t = recording_.touches[touchAt_++];
        switch (t.phase) {
            case engine::TouchPhase::Began:
                input.press(t.position);
                break;
            case engine::TouchPhase::Moved:
                input.move(t.position);
                break;
            case engine::TouchPhase::Ended:
                input.release();
                break;
            case engine::TouchPhase::Cancelled:
                input.cancel();
                break;
            // The recorder leaves these out, but a loaded file may name one; it is passed over
            // without effect.
            case engine::TouchPhase::Stationary:
                break;
        }
    }
}

// Takes whole runs off the frame index until it falls inside one. With runs of 3 and 2, frame 4
// leaves 1 in the second run and gets its step; frame 5 outlasts both and gets none.
std::optional<float> Replayer::nextStep() const {
    std::int64_t at = frame_;
    for (const Recording::Steps& s : recording_.steps) {
        if (at < s.count) return s.step;
        at -= s.count;
    }
    return std::nullopt;
}

}  // namespace app

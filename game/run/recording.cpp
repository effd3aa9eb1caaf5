#include "game/run/recording.h"

#include <nettle/sha2.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/enum_names.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/time/clock.h"
#include "game/core/s_player_prefs.h"
#include "game/game.h"
#include "game/player/first_run_hint.h"

namespace game {
namespace {
// 3 keeps the back key and focus changes and, for a run recorded in play, where its world
// began; 2 kept the progress, scene digest and version; 1 only the seed, scene and input.
constexpr int kFormat = 3;
// The most coins, bronze or best time a recording may start from: far more than years of play
// earn, and far enough below the 32-bit limit that a run's sums on top stay in range.
constexpr int kMaxAmount = 1'000'000'000;
// The game-wide controller's bounds: the last world's and the last skin's index.
constexpr int kLastWorld = 2;
constexpr int kLastSkin = 9;
constexpr std::size_t kMaxVersionLength = 64;

[[noreturn]] void refuse(const char* field, const std::string& what, const nlohmann::json& got) {
    throw std::runtime_error("\"" + std::string(field) + "\" needs " + what + ", got " +
                             got.dump());
}

std::int64_t wholeNumber(const nlohmann::json& v, std::int64_t least, std::int64_t most,
                         const char* field, const char* what) {
    // Read as what it is: a float or an out-of-range number converted to an integer is
    // undefined, not merely wrong.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(most) &&
        std::int64_t(v.get<std::uint64_t>()) >= least)
        return std::int64_t(v.get<std::uint64_t>());
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= least &&
        v.get<std::int64_t>() <= most)
        return v.get<std::int64_t>();
    refuse(field, what, v);
}

// One entry of a list: an array of exactly `size` values.
const nlohmann::json& entry(const nlohmann::json& v, std::size_t size, const char* field) {
    if (!v.is_array() || v.size() != size)
        refuse(field, "entries of " + std::to_string(size) + " values", v);
    return v;
}

const nlohmann::json& list(const nlohmann::json& in, const char* field) {
    const nlohmann::json& v = in.at(field);
    if (!v.is_array()) refuse(field, "a list", v);
    return v;
}
std::string readBytes(const std::filesystem::path& file, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    if (!f) error = "cannot read " + file.string();
    return bytes.str();
}

bool isHexDigest(const std::string& text) {
    return text.size() == 2 * SHA256_DIGEST_SIZE &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isVersionText(const std::string& text) {
    return !text.empty() && text.size() <= kMaxVersionLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c <= '~'; });
}
}  // namespace

const std::vector<ProgressKey>& progressKeys() {
    // What a run or the menu it starts in reads and acts on: the worlds open and their
    // backdrop, the selected skin (its lives, its extra-life rule, its look), the bought skins
    // and the balances the menu buys with, the best times worlds open on, and the boss's first
    // victory, which pays 100 coins and a bronze coin once, and the drag hint put away (the
    // first run holds its walls and enemies back until the first drag). Not kept: the sound
    // setting (only heard), the lifetime counters (only achievements, and a replay never signs
    // in) and the rewarded video's date (no video plays headless).
    static const std::vector<ProgressKey> keys = [] {
        std::vector<ProgressKey> k = {{"SET_LASTWORLD", 0, kLastWorld},
                                      {"SET_SELCHARACTER", 0, kLastSkin},
                                      {"highscore", 0, kMaxAmount},
                                      {"highscore2", 0, kMaxAmount},
                                      {"coins", 0, kMaxAmount},
                                      {"BRONZE", 0, kMaxAmount},
                                      {"BOSS_1DEAD", 0, 1},
                                      {FirstRunHint::SEEN_KEY, 0, 1}};
        for (int i = 0; i <= kLastSkin; ++i) k.push_back({"SKIN_" + std::to_string(i), 0, 1});
        return k;
    }();
    return keys;
}

const char* programVersion() {
    return REDRUN_VERSION;
}

std::optional<std::string> sceneDigest(std::string& error) {
    sha256_ctx sha;
    sha256_init(&sha);
    // Each file as its name and length, then its bytes: no two sets of files hash alike by
    // moving bytes from one to the next.
    auto add = [&](const std::string& name, const std::filesystem::path& file) {
        // A reason left in `error` by an earlier call is no failure of this one.
        std::string unread;
        std::string bytes = readBytes(file, unread);
        if (!unread.empty()) {
            error = unread;
            return false;
        }
        const std::string head = name + '\0' + std::to_string(bytes.size()) + '\0';
        sha256_update(&sha, head.size(), reinterpret_cast<const std::uint8_t*>(head.data()));
        sha256_update(&sha, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
        return true;
    };
    try {
        const std::filesystem::path list = buildListFile();
        if (!add("build.json", list)) return std::nullopt;
        std::ifstream f(list);
        const nlohmann::json build = nlohmann::json::parse(f);
        for (const auto& scene : build.at("scenes")) {
            const std::string name = scene.get<std::string>();
            if (!add(name, scenesFolder() / name)) return std::nullopt;
        }
        std::vector<std::string> templates;
        for (const auto& e : std::filesystem::recursive_directory_iterator(templatesFolder()))
            if (e.is_regular_file() && e.path().extension() == ".json")
                templates.push_back(
                    e.path().lexically_relative(templatesFolder()).generic_string());
        std::sort(templates.begin(), templates.end());
        for (const std::string& name : templates)
            if (!add("templates/" + name, templatesFolder() / name)) return std::nullopt;
    } catch (const std::exception& e) {
        error = std::string("the scene files cannot be read: ") + e.what();
        return std::nullopt;
    }
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&sha, sizeof digest, digest);
    std::string hex;
    for (std::uint8_t b : digest) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

bool playableHere(const Recording& recording, std::string& error) {
    if (recording.version != programVersion()) {
        error = "it was recorded by version " + recording.version + " of the program, this is " +
                programVersion() + ", whose game may play its touches otherwise";
        return false;
    }
    const std::optional<std::string> here = sceneDigest(error);
    if (!here) return false;
    if (recording.scenes != *here) {
        error = "it was recorded with other scene files (their digest " +
                recording.scenes.substr(0, 12) + "..., these are " + here->substr(0, 12) +
                "...), on which its touches would play another game";
        return false;
    }
    return true;
}

std::map<std::string, int> readProgress() {
    std::map<std::string, int> progress;
    for (const ProgressKey& k : progressKeys()) progress[k.key] = SPlayerPrefs::GetInt(k.key);
    return progress;
}

void writeProgress(const std::map<std::string, int>& progress) {
    for (const auto& [key, value] : progress) SPlayerPrefs::SetInt(key, value);
}

ScratchFolder::ScratchFolder(std::string& error) {
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "redrun-replay-XXXXXX").string();
    if (ec || !::mkdtemp(name.data())) {
        error = "no scratch folder for the replay's progress can be made in the temporary folder";
        return;
    }
    path_ = name;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::int64_t Recording::frameCount() const {
    std::int64_t n = 0;
    for (const Steps& s : steps) n += s.count;
    return n;
}

std::string recordingText(const Recording& recording) {
    nlohmann::json touches = nlohmann::json::array();
    for (const Recording::Touch& t : recording.touches)
        touches.push_back(
            {t.frame, std::string(engine::enumName(t.phase)), t.position.x, t.position.y});
    nlohmann::json screens = nlohmann::json::array();
    for (const Recording::ScreenSize& s : recording.screens)
        screens.push_back({s.frame, s.width, s.height});
    nlohmann::json steps = nlohmann::json::array();
    for (const Recording::Steps& s : recording.steps) steps.push_back({s.step, s.count});
    nlohmann::json signals = nlohmann::json::array();
    for (const Recording::Signalled& s : recording.signals)
        signals.push_back({s.frame, std::string(engine::enumName(s.signal))});
    nlohmann::json start = nullptr;
    if (recording.start)
        start = {recording.start->time, recording.start->unscaledTime, recording.start->timeScale};
    nlohmann::ordered_json out = {{"redrun-recording", kFormat},
                                  {"version", recording.version},
                                  {"scenes", recording.scenes},
                                  {"progress", recording.progress},
                                  {"seed", recording.seed},
                                  {"scene", recording.scene},
                                  {"start", start},
                                  {"screens", screens},
                                  {"steps", steps},
                                  {"touches", touches},
                                  {"signals", signals}};
    return out.dump() + '\n';
}

bool saveRecording(const Recording& recording, const std::filesystem::path& file,
                   std::string& error) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << recordingText(recording);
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

namespace {
// A recording nests three deep (the file, its lists, their entries); deeper input is refused
// while it is read, before it can take memory.
bool shallowOnly(int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth > 2)
        throw std::runtime_error("its lists nest deeper than a recording's");
    return true;
}

nlohmann::json parseShallow(std::istream& input) {
    return nlohmann::json::parse(input, shallowOnly);
}

nlohmann::json parseShallowText(std::string_view text) {
    return engine::json_text::parse(text, shallowOnly);
}

// The recording a parsed file holds; throws with the reason when it is not one.
Recording recordingOf(const nlohmann::json& in) {
    // The version is compared as the whole number it must be: reading a float as an int
    // would take 1.5 for 1, and 1e300 would be undefined.
    const auto format = in.is_object() ? in.find("redrun-recording") : in.end();
    const bool whole = format != in.end() && format->is_number_integer();
    if (whole && *format == 1)
        throw std::runtime_error(
            "it is of an older format (1), which did not keep the progress the run started "
            "from, nor its scene files and version; record the run again");
    // Format 2 is format 3 without signals and without a run start.
    if (!whole || (*format != kFormat && *format != 2))
        throw std::runtime_error("it is not a recording of this version of the game");
    const bool signalled = *format == kFormat;
    Recording r;
    const nlohmann::json& version = in.at("version");
    if (!version.is_string() || !isVersionText(version.get<std::string>()))
        refuse("version", "a program version (1 to 64 printable characters)", version);
    r.version = version.get<std::string>();
    const nlohmann::json& scenes = in.at("scenes");
    if (!scenes.is_string() || !isHexDigest(scenes.get<std::string>()))
        refuse("scenes", "a SHA-256 digest in 64 lowercase hex digits", scenes);
    r.scenes = scenes.get<std::string>();
    const nlohmann::json& progress = in.at("progress");
    if (!progress.is_object() || progress.size() != progressKeys().size())
        throw std::runtime_error("\"progress\" needs the " + std::to_string(progressKeys().size()) +
                                 " saved keys a run reads, got " +
                                 (progress.is_object()
                                      ? std::to_string(progress.size()) + " entries"
                                      : std::string(progress.type_name())));
    for (const ProgressKey& k : progressKeys()) {
        if (!progress.contains(k.key))
            throw std::runtime_error("\"progress\" needs the key \"" + k.key + "\"");
        const std::string what =
            "\"" + k.key + "\" from " + std::to_string(k.least) + " to " + std::to_string(k.most);
        r.progress[k.key] =
            int(wholeNumber(progress.at(k.key), k.least, k.most, "progress", what.c_str()));
    }
    // The ranges are the command line's: what a run could have been started with.
    const nlohmann::json& seed = in.at("seed");
    if (!seed.is_number_unsigned())
        refuse("seed", "a whole number from 0 to 18446744073709551615", seed);
    r.seed = seed.get<std::uint64_t>();
    r.scene = int(wholeNumber(in.at("scene"), 0, INT_MAX, "scene", "a build index (0 or more)"));
    if (signalled && !in.at("start").is_null()) {
        const nlohmann::json& start = in.at("start");
        const char* what =
            "none, or the game time, real time (0 to 100 hours) and time scale "
            "(0 to 100) its world began at";
        if (!start.is_array() || start.size() != 3) refuse("start", what, start);
        for (std::size_t i = 0; i < 3; ++i)
            if (!start[i].is_number() || !(start[i].get<double>() >= 0) ||
                !(start[i].get<double>() <= (i == 2 ? 100.0 : kMaxRecordedSeconds)))
                refuse("start", what, start);
        r.start = Recording::RunStart{start[0].get<double>(), start[1].get<double>(),
                                      start[2].get<float>()};
    }

    std::int64_t frames = 0;
    double seconds = 0;
    for (const auto& s : list(in, "steps")) {
        const nlohmann::json& step = entry(s, 2, "steps").at(0);
        if (!step.is_number() || !(step.get<double>() >= 0) ||
            !(step.get<double>() <= double(engine::Clock::kMaxRealStep)))
            refuse("steps", "a frame step is out of range (0 to 1/3 s)", step);
        Recording::Steps steps{step.get<float>(),
                               wholeNumber(s.at(1), 0, kMaxRecordedFrames, "steps",
                                           "a frame count from 0 to 21600000")};
        frames += steps.count;
        seconds += double(steps.step) * double(steps.count);
        // A run of the longest --seconds ends in the first frame at or past it, and the
        // headless step is not exact in binary: up to one step beyond is its own length.
        if (frames > kMaxRecordedFrames ||
            seconds > kMaxRecordedSeconds + double(engine::Clock::kMaxRealStep))
            throw std::runtime_error(
                "\"steps\" run longer than 360000 s (100 hours) or 21600000 frames");
        r.steps.push_back(steps);
    }
    std::int64_t last = 0;
    for (const auto& s : list(in, "screens")) {
        entry(s, 3, "screens");
        const char* side = "a screen side from 64 to 4096 pixels";
        Recording::ScreenSize size{
            wholeNumber(s.at(0), last, kMaxRecordedFrames, "screens",
                        "a frame in order, 0 to 21600000"),
            int(wholeNumber(s.at(1), kMinScreenSide, kMaxScreenSide, "screens", side)),
            int(wholeNumber(s.at(2), kMinScreenSide, kMaxScreenSide, "screens", side))};
        last = size.frame;
        r.screens.push_back(size);
    }
    last = 0;
    for (const auto& t : list(in, "touches")) {
        entry(t, 4, "touches");
        Recording::Touch touch;
        touch.frame =
            wholeNumber(t.at(0), 0, kMaxRecordedFrames, "touches", "a frame from 0 to 21600000");
        if (touch.frame < last) throw std::runtime_error("touches out of frame order");
        last = touch.frame;
        auto phase = t.at(1).is_string()
                         ? engine::enumValue<engine::TouchPhase>(t.at(1).get<std::string>())
                         : std::nullopt;
        if (!phase) throw std::runtime_error("unknown touch phase " + t.at(1).dump());
        touch.phase = *phase;
        for (int i : {2, 3})
            if (!t.at(i).is_number() ||
                !(std::abs(t.at(i).get<double>()) <= double(std::numeric_limits<float>::max())))
                refuse("touches", "a position in pixels", t.at(i));
        touch.position = {t.at(2).get<float>(), t.at(3).get<float>()};
        r.touches.push_back(touch);
    }
    last = 0;
    if (signalled)
        for (const auto& t : list(in, "signals")) {
            entry(t, 2, "signals");
            Recording::Signalled signal;
            signal.frame = wholeNumber(t.at(0), last, kMaxRecordedFrames, "signals",
                                       "a frame in order, 0 to 21600000");
            last = signal.frame;
            auto kind = t.at(1).is_string()
                            ? engine::enumValue<Recording::Signal>(t.at(1).get<std::string>())
                            : std::nullopt;
            if (!kind) throw std::runtime_error("unknown signal " + t.at(1).dump());
            signal.signal = *kind;
            r.signals.push_back(signal);
        }
    return r;
}
}  // namespace

std::optional<Recording> loadRecording(const std::filesystem::path& file, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = "cannot read the recording " + file.string();
        return std::nullopt;
    }
    try {
        std::error_code sizeError;
        const std::uintmax_t bytes = std::filesystem::file_size(file, sizeError);
        if (!sizeError && bytes > kMaxRecordingBytes)
            throw std::runtime_error("the file is " + std::to_string(bytes) +
                                     " bytes, more than a recording's " +
                                     std::to_string(kMaxRecordingBytes));
        return recordingOf(parseShallow(f));
    } catch (const std::exception& e) {
        error = "the recording " + file.string() + " cannot be replayed: " + e.what();
        return std::nullopt;
    }
}

std::optional<Recording> parseRecording(const std::string& text, std::string& error) {
    try {
        if (text.size() > kMaxRecordingBytes)
            throw std::runtime_error("it is " + std::to_string(text.size()) +
                                     " bytes, more than a recording's " +
                                     std::to_string(kMaxRecordingBytes));
        return recordingOf(parseShallowText(text));
    } catch (const std::exception& e) {
        error = std::string("the recording cannot be replayed: ") + e.what();
        return std::nullopt;
    }
}

void Recorder::start(std::uint64_t seed, int scene) {
    recording_ = Recording{};
    recording_.version = programVersion();
    std::string error;
    if (auto digest = sceneDigest(error))
        recording_.scenes = *digest;
    else
        engine::log::warning("The recording will not replay: " + error);
    recording_.progress = readProgress();
    // A damaged store can hold what the game never saves; the replay would refuse it.
    for (const ProgressKey& k : progressKeys())
        if (int v = recording_.progress[k.key]; v < k.least || v > k.most)
            engine::log::warning(engine::str("The recording will not replay: the saved \"", k.key,
                                             "\" is ", v, ", outside ", k.least, " to ", k.most));
    recording_.seed = seed;
    recording_.scene = scene;
    frame_ = 0;
}

void Recorder::endFrame(engine::Engine& engine) {
    recordFrame(engine, frame_, recording_);
    ++frame_;
}

void recordFrame(engine::Engine& engine, std::int64_t frame, Recording& recording) {
    const float step = engine.clock().unscaledStep();
    if (recording.steps.empty() || recording.steps.back().step != step)
        recording.steps.push_back({step, 0});
    ++recording.steps.back().count;

    const engine::Screen& screen = engine.service<engine::Screen>();
    if (recording.screens.empty() || recording.screens.back().width != screen.width() ||
        recording.screens.back().height != screen.height())
        recording.screens.push_back({frame, screen.width(), screen.height()});

    const engine::Input& input = engine.system<engine::Input>();
    const auto& touch = input.heldTouch();
    if (touch && touch->phase != engine::TouchPhase::Stationary)
        recording.touches.push_back({frame, touch->phase, touch->position});
    if (input.backRaised()) recording.signals.push_back({frame, Recording::Signal::Back});
    for (bool paused : input.focusRaised())
        recording.signals.push_back(
            {frame, paused ? Recording::Signal::Pause : Recording::Signal::Resume});
}

std::optional<engine::Vec2> Replayer::playInWorld(engine::Engine& engine, Recording recording) {
    recording_ = std::move(recording);
    frame_ = 0;
    touchAt_ = screenAt_ = stepAt_ = signalAt_ = 0;
    stepsBegin_ = 0;
    setsScreen_ = false;
    const engine::Screen& screen = engine.service<engine::Screen>();
    touchScale_ = {1, 1};
    if (!recording_.screens.empty())
        touchScale_ = {float(screen.width()) / float(recording_.screens.front().width),
                       float(screen.height()) / float(recording_.screens.front().height)};
    // What frame 0 held happened before the world: only a finger still down carries over.
    std::optional<engine::Vec2> held;
    for (; touchAt_ < recording_.touches.size() && recording_.touches[touchAt_].frame == 0;
         ++touchAt_) {
        const Recording::Touch& t = recording_.touches[touchAt_];
        const bool down =
            t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Cancelled;
        held = down ? std::optional(
                          engine::Vec2{t.position.x * touchScale_.x, t.position.y * touchScale_.y})
                    : std::nullopt;
    }
    while (signalAt_ < recording_.signals.size() && recording_.signals[signalAt_].frame == 0)
        ++signalAt_;
    return held;
}

void Replayer::play(engine::Engine& engine, Recording recording) {
    recording_ = std::move(recording);
    setsScreen_ = true;
    touchScale_ = {1, 1};
    frame_ = 0;
    touchAt_ = screenAt_ = stepAt_ = signalAt_ = 0;
    stepsBegin_ = 0;
    feed(engine);
}

void Replayer::endFrame(engine::Engine& engine) {
    ++frame_;
    feed(engine);
}

// The input turns a press into Began, the moves before a frame into that frame's Moved at the
// last position, and a release into Ended: one raw event per recorded change rebuilds it.
void Replayer::feed(engine::Engine& engine) {
    // Each list is walked once over the replay, so its length costs no more per frame.
    while (stepAt_ < recording_.steps.size() &&
           frame_ >= stepsBegin_ + recording_.steps[stepAt_].count)
        stepsBegin_ += recording_.steps[stepAt_++].count;
    while (screenAt_ < recording_.screens.size() && recording_.screens[screenAt_].frame <= frame_) {
        const Recording::ScreenSize& s = recording_.screens[screenAt_++];
        if (setsScreen_) engine.service<engine::Screen>().setSize(s.width, s.height);
    }
    engine::Input& input = engine.system<engine::Input>();
    while (touchAt_ < recording_.touches.size() && recording_.touches[touchAt_].frame <= frame_) {
        const Recording::Touch& t = recording_.touches[touchAt_++];
        switch (t.phase) {
            case engine::TouchPhase::Began:
                input.feedPress({t.position.x * touchScale_.x, t.position.y * touchScale_.y});
                break;
            case engine::TouchPhase::Moved:
                input.feedMove({t.position.x * touchScale_.x, t.position.y * touchScale_.y});
                break;
            case engine::TouchPhase::Ended:
                input.feedRelease();
                break;
            case engine::TouchPhase::Cancelled:
                input.feedCancel();
                break;
            case engine::TouchPhase::Stationary:
                break;
        }
    }
    while (signalAt_ < recording_.signals.size() && recording_.signals[signalAt_].frame <= frame_) {
        switch (recording_.signals[signalAt_++].signal) {
            case Recording::Signal::Back:
                input.feedBack();
                break;
            case Recording::Signal::Pause:
                input.feedFocus(true);
                break;
            case Recording::Signal::Resume:
                input.feedFocus(false);
                break;
        }
    }
}

std::optional<float> Replayer::nextStep() const {
    if (stepAt_ == recording_.steps.size()) return std::nullopt;
    return recording_.steps[stepAt_].step;
}

}  // namespace game

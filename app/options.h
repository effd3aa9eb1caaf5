#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace app {

// The most game time one run of the program may ask for: 100 hours, the longest soak. At the
// headless step that is 21.6 million frames; more would only keep a machine busy for days.
constexpr double kMaxSeconds = 360000;

struct Options {
    bool headless = false;
    bool autoplay = false;
    bool restarts = false;  // with autoplay: the bot restarts the world after each run's end
    bool soak = false;
    bool help = false;
    bool verbose = false;  // every log line on the terminal, not only warnings and errors
    int scene = 0;
    std::optional<unsigned long long> seed;
    std::optional<double> seconds;
    std::string screenshot;
    std::string dataDir;
    std::string lang;
    std::string deviceId;
    std::string server;  // the Red Run server's address, "" for the data folder's choice
    std::string record;  // the file a run is recorded to (a replay, too: it records alike)
    std::string replay;  // the recording to play back
    // The window's size, or the screen's when headless or in a screenshot: pixels, width by
    // height.
    std::optional<std::pair<int, int>> size;
};

// The largest side --size takes: a screenshot's canvas is held whole in memory.
constexpr int kMaxSide = 4096;
constexpr int kMinSide = 64;

// Parses the command line; on a mistake returns none and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usage();
// The least log level the terminal shows: warnings and errors, every line with --verbose, else
// what REDRUN_LOG names (info, warning or error; `redrunLog` is its value, null when unset). A
// value that names no level keeps the default and says why in `warning`.
engine::LogLevel terminalLogLevel(const Options& options, const char* redrunLog,
                                  std::string& warning);
// Whether the files the run writes at its end (--screenshot, --record) can be written: their
// folders exist and have room. Checked before the run; false with the reason in `error`.
bool checkOutputFiles(const Options& options, std::string& error);

}  // namespace app

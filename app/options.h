#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    bool help = false;
    int scene = 0;
    std::optional<unsigned long long> seed;
    std::optional<double> seconds;
    std::string screenshot;
    std::string dataDir;
    std::string lang;
    std::string deviceId;
};

// Parses the command line; on a mistake returns none and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usage();

}  // namespace app

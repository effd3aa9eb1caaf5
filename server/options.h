#pragma once
// The server's command line and config file. A config file holds `name = value` lines with the
// options' own names (without the dashes); `#` starts a comment. Options on the command line
// win over the file, whichever comes first. A repeatable option (allow-origin) takes every
// line or flag that names it; given on the command line, the file's are not used.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct Limits {
    std::size_t bodyBytes = std::size_t(2) << 20;
    // Six hours at 60 steps a second: far longer than any run survives, far shorter than the
    // game's own 100-hour bound, which would keep a worker busy for days.
    std::int64_t frames = 6 * 3600 * 60;
    int submissionsPerHour = 120;
    int registrationsPerHour = 10;  // per address
    int replaySeconds = 600;        // a replay's wall-clock bound before it is refused
};

struct ServerOptions {
    bool help = false;
    std::string data;      // SQLite folder
    std::string database;  // postgresql://...
    std::string listen = "127.0.0.1";
    int port = 8080;
    int workers = 2;
    Limits limits;
    // Pages of these origins may call the API (CORS); none by default.
    std::vector<std::string> allowOrigins;
    std::string verify;  // hidden: replay this recording and print its summary (a worker's child)
};

// Parses the command line (and the config file it names); none with the reason in `error`.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                std::string& error);
const char* serverUsage();

}  // namespace server

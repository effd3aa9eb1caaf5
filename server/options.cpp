/*
 * Turns the command line and an optional config file into one ServerOptions, or into none with a
 * message. Arguments are first gathered unchecked as name and value pairs; then the file's pairs
 * are loaded, the command line's are laid over them, and setOption checks each name and range of
 * the merged map. Origins travel beside that map in lists, since a map keeps one value a name. The
 * order of these steps decides which source wins and which mistake is reported.
 */
#include "server/options.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace server {
namespace {

// The whole text has to be one number within least..most: "80x" stops from_chars before the end,
// "" and " 80" fail at once, and a number too large for T sets ec. `out` is written only when all
// of that holds.
template <class T>
bool number(const std::string& text, T least, T most, T& out) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < least || value > most)
        return false;
    out = value;
    return true;
}

// Counting \r as blank lets files with Windows line ends load. An all-blank string has to leave
// early, as substr would throw for a start of npos.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Sets one named option; false with the reason in `error`.
bool setOption(ServerOptions& o, const std::string& name, const std::string& value,
               std::string& error) {
    using Setter = std::function<bool(const std::string&)>;
    // The setters refer to `o`, so the table is built anew for each call. Those for text assign
    // before they test for empty: a refused value is already in `o`, which parseServerOptions then
    // drops.
    const std::map<std::string, Setter> setters = {
        {"data", [&](const std::string& v) { return o.data = v, !v.empty(); }},
        {"database", [&](const std::string& v) { return o.database = v, !v.empty(); }},
        {"listen", [&](const std::string& v) { return o.listen = v, !v.empty(); }},
        {"port", [&](const std::string& v) { return number(v, 0, 65535, o.port); }},
        {"workers", [&](const std::string& v) { return number(v, 0, 256, o.workers); }},
        {"max-body-bytes",
         [&](const std::string& v) {
             // T is named because 1024 is an int and the other arguments are std::size_t, so
             // deduction would fail.
             return number<std::size_t>(v, 1024, std::size_t(1) << 30, o.limits.bodyBytes);
         }},
        {"max-frames",
         [&](const std::string& v) {
             // 21,600,000 steps are 100 hours at 60 a second (100 * 3600 * 60).
             return number<std::int64_t>(v, 1, 21'600'000, o.limits.frames);
         }},
        {"submissions-per-hour",
         [&](const std::string& v) {
             return number(v, 1, 1'000'000, o.limits.submissionsPerHour);
         }},
        {"registrations-per-hour",
         [&](const std::string& v) {
             return number(v, 1, 1'000'000, o.limits.registrationsPerHour);
         }},
        {"replay-seconds",
         [&](const std::string& v) { return number(v, 1, 86'400, o.limits.replaySeconds); }},
        {"verify", [&](const std::string& v) { return o.verify = v, !v.empty(); }},
    };
    auto it = setters.find(name);
    if (it == setters.end()) {
        error = "unknown option " + name;
        return false;
    }
    if (!it->second(value)) {
        error = "bad value for " + name + ": \"" + value + "\"";
        return false;
    }
    return true;
}

constexpr const char* kRepeatable = "allow-origin";

bool readConfig(const std::string& file, std::map<std::string, std::string>& out,
                std::vector<std::string>& repeated, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the config file " + file;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // The comment is cut before the line is split, so a value cannot hold a `#`. Blank lines
        // are counted too, which keeps the number in the error true to the file.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = file + ":" + std::to_string(number) + ": not a `name = value` line";
            return false;
        }
        const std::string name = trim(line.substr(0, eq));
        if (name == kRepeatable)
            repeated.push_back(trim(line.substr(eq + 1)));
        else
            out[name] = trim(line.substr(eq + 1));
    }
    return true;
}

}  // namespace

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    ServerOptions options;
    std::map<std::string, std::string> given;
    std::string config;
    std::vector<std::string> origins;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument " + arg;
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like: `--data --port` sets data to
        // "--port".
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (arg == "--config")
            config = args[++i];
        else if (arg.substr(2) == kRepeatable)
            origins.push_back(args[++i]);
        else
            given[arg.substr(2)] = args[++i];
    }
    std::map<std::string, std::string> all;
    std::vector<std::string> fileOrigins;
    if (!config.empty() && !readConfig(config, all, fileOrigins, error)) return std::nullopt;
    if (origins.empty()) origins = std::move(fileOrigins);
    for (const std::string& origin : origins) {
        // An origin is a scheme and a host, as a browser sends it: no path, no slash at the end.
        const auto scheme = origin.find("://");
        if (origin != "*" &&
            (scheme == std::string::npos || scheme == 0 || origin.size() == scheme + 3 ||
             origin.find('/', scheme + 3) != std::string::npos)) {
            error = "bad value for allow-origin: \"" + origin + "\"";
            return std::nullopt;
        }
    }
    options.allowOrigins = std::move(origins);
    // Has to come before the merge: `all` holds just the file's names here, while afterwards a
    // --verify flag would be refused as well.
    if (all.count("verify")) {
        error = "verify is not an option of the config file";
        return std::nullopt;
    }
    for (auto& [name, value] : given) all[name] = value;
    // The map is sorted, so of several mistakes the first by name is reported. A file value that a
    // flag replaced is not checked.
    for (const auto& [name, value] : all)
        if (!setOption(options, name, value, error)) return std::nullopt;
    // Help and verify need no store, so they return before one is asked for.
    if (options.help || !options.verify.empty()) return options;
    // Equal means both are empty or both are given; either way there is not exactly one store.
    if (options.data.empty() == options.database.empty()) {
        error = "give one of --data DIR or --database postgresql://...";
        return std::nullopt;
    }
    return options;
}

// The defaults in this text are typed by hand and have to follow Limits and ServerOptions: 2097152
// is 2 << 20, and 1296000 is 6 * 3600 * 60.
const char* serverUsage() {
    return "Usage: redrun-server (--data DIR | --database postgresql://...) [options]\n"
           "\n"
           "The Red Run leaderboard server: players register a public key, submit recorded\n"
           "runs, and every run is replayed with the game's own engine before it is ranked.\n"
           "\n"
           "  --data DIR                   keep everything in SQLite files in DIR\n"
           "  --database postgresql://...  keep everything in PostgreSQL\n"
           "  --listen ADDR                address to listen on (default 127.0.0.1)\n"
           "  --port N                     port (default 8080; 0 takes any free port)\n"
           "  --workers N                  replay workers in this process (default 2)\n"
           "  --config FILE                `name = value` lines with the options' names\n"
           "  --allow-origin ORIGIN        let pages of ORIGIN (as http://host:port) call the\n"
           "                               API; repeatable; * for any page\n"
           "  --max-body-bytes N           largest request body (default 2097152)\n"
           "  --max-frames N               longest recording replayed (default 1296000)\n"
           "  --submissions-per-hour N     runs a player may submit an hour (default 120)\n"
           "  --registrations-per-hour N   registrations an address may make an hour (10)\n"
           "  --replay-seconds N           a replay's wall-clock bound (default 600)\n"
           "  --help                       this text\n"
           "\n"
           "The first log line says \"listening on ADDR:PORT\". SIGTERM or SIGINT stops the\n"
           "server; runs not yet replayed stay queued for the next start.\n";
}

}  // namespace server

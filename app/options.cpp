/*
 * Turns the command line into a checked Options value, or into one sentence that says what is
 * wrong with it. Nothing here prints or exits: failures come back through the caller's strings,
 * and main does the printing and picks the exit code. main calls parseOptions first, then
 * terminalLogLevel, and checkOutputFiles before it starts any kind of run. Files and folders are
 * only looked at, never created or opened, so a refused command line leaves the disk as it was.
 */
#include "app/options.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace app {
namespace {

// TooLarge is kept apart from NotANumber so that messages can tell a value beyond the type's range
// from a typing mistake.
enum class Number { Ok, NotANumber, TooLarge };

// The whole text must be the number: "12abc" stops at the "a", short of the end, and is
// NotANumber. from_chars takes no leading space or plus sign, and does not depend on the locale.
// Use `out` only after Ok, since "12abc" still stores 12 in it, while a value out of range leaves
// it untouched.
template <class T>
Number parseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc::result_out_of_range) return Number::TooLarge;
    return ec == std::errc() && end == text.data() + text.size() ? Number::Ok : Number::NotANumber;
}

// A value that reads as another option was most likely meant as one: "--screenshot --seconds 5"
// lost its file name, and taking "--seconds" for it would hide the mistake.
bool looksLikeOption(const std::string& text) {
    // rfind with position 0 can match only at the start, so this is a "begins with" test. A single
    // dash does not count: "--scene -5" takes "-5" as the value, and the scene's own range check
    // then refuses it.
    return text.rfind("--", 0) == 0 || text == "-h";
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

// The limits are typed out here and again in the error messages below, so a change to kMaxSeconds,
// kMinSide or kMaxSide has to be carried into those texts too.
const char* usage() {
    return "Usage: redrun [options]\n"
           "  --headless          run without a window (prints a JSON summary at the end)\n"
           "  --scene N           start in scene N (0 start-up, 1 menu, 2-4 the worlds)\n"
           "  --seed N            fix the random generator (0 to 18446744073709551615)\n"
           "  --seconds S         end after S seconds of game time (0 to 360000, 100 hours)\n"
           "  --autoplay          a simple bot steers the character and dodges\n"
           "  --restarts          with --autoplay: the bot taps the game-over panel's restart\n"
           "                      button after each run, so --seconds S is S seconds of runs\n"
           "  --soak              headless, for --seconds S in all: restart the world after\n"
           "                      every game over; reports each run and the memory in use\n"
           "  --screenshot FILE   render the frame after --seconds S to a PNG, without a display\n"
           "  --record FILE       keep the run's seed and touches in FILE, to replay it\n"
           "  --replay FILE       play a recorded run back headless (its seed, scene, touches\n"
           "                      and the progress it started from, in a scratch data folder)\n"
           "                      and print its summary\n"
           "  --size WxH          the window's size, or the screen's when headless; with\n"
           "                      --screenshot the picture's, letterboxed as a window\n"
           "                      (64 to 4096 pixels a side; default 540x960 in a window,\n"
           "                      1080x1920 without)\n"
           "  --data-dir DIR      where progress is kept (default: the per-user data folder)\n"
           "  --lang CODE         the system language to use (\"ru\", \"en\", ...)\n"
           "  --device-id ID      the device identifier to use\n"
           "  --server URL        the Red Run server for every player's boards (default: the\n"
           "                      first line of the data folder's \"server\" file; none: the\n"
           "                      boards of this device only)\n"
           "  --verbose           show every line of the log on the terminal, not only\n"
           "                      warnings and errors (as REDRUN_LOG=info does)\n"
           "  --help              this text\n";
}

// One pass over the arguments, stopping at the first mistake; each return of nullopt has set
// `error` before it. Rules between options wait until the pass is over, so the order in which
// options are given does not matter. --help does not cut the pass short: an unknown option after
// it is still an error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Rewritten before the check for repeats, so "-h --help" counts as the same option given
        // twice.
        const std::string a = args[i] == "-h" ? "--help" : args[i];
        if (a.rfind("--", 0) != 0) {
            error = "unexpected argument " + inQuotes(a) + " (options start with --)";
            return std::nullopt;
        }
        if (std::find(seen.begin(), seen.end(), a) != seen.end()) {
            error = a + " is given twice";
            return std::nullopt;
        }
        // Only option names land here, as values are skipped over below. The --replay check at the
        // end reads this list again.
        seen.push_back(a);
        // The option's value, never empty and never another option.
        auto value = [&](std::string& out, const char* what) {
            if (i + 1 >= args.size() || looksLikeOption(args[i + 1])) {
                error = a + " needs " + what;
                if (i + 1 < args.size()) error += ", got the option " + inQuotes(args[i + 1]);
                return false;
            }
            // Moving the loop's own index uses the value up: after "--seconds 5" the next pass
            // starts behind the "5" instead of refusing it as a stray argument.
            out = args[++i];
            if (out.empty()) {
                error = a + " needs " + what + ", got an empty value";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--restarts") {
            o.restarts = true;
        } else if (a == "--soak") {
            o.soak = true;
        } else if (a == "--help") {
            o.help = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--scene") {
            if (!value(v, "a build index")) return std::nullopt;
            Number n = parseNumber(v, o.scene);
            if (n != Number::Ok || o.scene < 0) {
                error = "--scene needs a build index (0 or more), got " + inQuotes(v);
                if (n == Number::TooLarge) error += ", which is far too large";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v, "a whole number")) return std::nullopt;
            // An unsigned parse takes no minus sign, so "-1" is refused instead of wrapping round
            // to the largest seed.
            unsigned long long seed = 0;
            Number n = parseNumber(v, seed);
            if (n != Number::Ok) {
                error = "--seed needs a whole number from 0 to 18446744073709551615, got " +
                        inQuotes(v);
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--seconds") {
            if (!value(v, "a number of seconds")) return std::nullopt;
            double s = 0;
            // Out of a double's range ("1e999") reads as too large, not as a typing mistake.
            Number n = parseNumber(v, s);
            // from_chars reads "nan" and "inf" as numbers. NaN is caught here, because every
            // comparison with it is false and `s < 0` would let it by; "inf" goes on to the upper
            // limit below.
            if (n == Number::NotANumber || std::isnan(s) || s < 0) {
                error = "--seconds needs a number of seconds from 0 to 360000, got " + inQuotes(v);
                return std::nullopt;
            }
            // from_chars says out of range for "1e-400" too: far too small is not too large.
            const std::size_t exponent = v.find_first_of("eE");
            // A minus after the "e" tells the two apart: "1e-400" has one and is too small,
            // "1e999" has none and falls through to the limit below.
            if (n == Number::TooLarge && exponent != std::string::npos &&
                v.find('-', exponent) != std::string::npos) {
                error = "--seconds " + inQuotes(v) +
                        " is too small to tell from 0: give 0, or a number of seconds from 0 "
                        "to 360000";
                return std::nullopt;
            }
            // Both tests are needed: out of range leaves `s` at 0, which would pass the limit,
            // while "inf" parses as Ok and only fails the comparison.
            if (n == Number::TooLarge || !(s <= kMaxSeconds)) {
                error = "--seconds is at most 360000 (100 hours of game time), got " + inQuotes(v);
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot, "a file name")) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record, "a file name")) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay, "a file name")) return std::nullopt;
        } else if (a == "--size") {
            if (!value(v, "a size such as 1080x2520")) return std::nullopt;
            const std::size_t x = v.find('x');
            int w = 0, h = 0;
            // The missing "x" is tested first, as the substr calls rely on its position. The split
            // is at the first "x", so "1080x25x20" leaves "25x20" for the height, which is no
            // number. Both limits are themselves allowed.
            if (x == std::string::npos || parseNumber(v.substr(0, x), w) != Number::Ok ||
                parseNumber(v.substr(x + 1), h) != Number::Ok || w < kMinSide || h < kMinSide ||
                w > kMaxSide || h > kMaxSide) {
                error = "--size needs WIDTHxHEIGHT, each 64 to 4096 pixels, got " + inQuotes(v);
                return std::nullopt;
            }
            o.size = std::pair{w, h};
        } else if (a == "--data-dir") {
            if (!value(o.dataDir, "a folder")) return std::nullopt;
        } else if (a == "--lang") {
            if (!value(o.lang, "a language code")) return std::nullopt;
        } else if (a == "--device-id") {
            if (!value(o.deviceId, "an identifier")) return std::nullopt;
        } else if (a == "--server") {
            if (!value(o.server, "an address")) return std::nullopt;
            if (o.server.rfind("http://", 0) != 0 && o.server.rfind("https://", 0) != 0) {
                error = "--server takes an http:// or https:// address, not " + inQuotes(o.server);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + inQuotes(a);
            return std::nullopt;
        }
    }
    // `seconds` is an optional, so "--seconds 0" counts as given.
    if (!o.screenshot.empty() && !o.seconds) {
        error = "--screenshot needs --seconds S";
        return std::nullopt;
    }
    // main looks at the screenshot before the soak, so without this the soak would be dropped
    // silently.
    if (o.soak && !o.screenshot.empty()) {
        error = "--soak and --screenshot cannot be used together";
        return std::nullopt;
    }
    if (o.soak && !o.seconds) {
        error = "--soak needs --seconds S (the game time of the whole soak)";
        return std::nullopt;
    }
    if (o.restarts && !o.autoplay) {
        error = "--restarts needs --autoplay (it is the bot that restarts)";
        return std::nullopt;
    }
    if (o.soak && !o.record.empty()) {
        error = "--soak and --record cannot be used together";
        return std::nullopt;
    }
    // Tested against the names typed, not the fields of `o`, so an option that merely repeats a
    // default is refused as well. --record and --data-dir are not in the list and may go with
    // --replay.
    if (!o.replay.empty()) {
        // The recording holds what these would choose.
        for (const char* other : {"--autoplay", "--restarts", "--seed", "--scene", "--seconds",
                                  "--soak", "--screenshot", "--size"})
            if (std::find(seen.begin(), seen.end(), other) != seen.end()) {
                error = std::string("--replay and ") + other +
                        " cannot be used together (the recording holds the run)";
                return std::nullopt;
            }
        // Sends main to runHeadless, which is where a recording is loaded and played.
        o.headless = true;
    }
    if (o.soak) o.headless = true;
    return o;
}

// --verbose wins over REDRUN_LOG, and an unset or empty variable means warnings. `warning` is
// written only for a name that is not known; main logs it once the level is set.
engine::LogLevel terminalLogLevel(const Options& options, const char* redrunLog,
                                  std::string& warning) {
    if (options.verbose) return engine::LogLevel::Info;
    const std::string asked = redrunLog ? redrunLog : "";
    if (asked.empty()) return engine::LogLevel::Warning;
    std::string lower = asked;
    // Through unsigned char, because tolower is undefined for the negative values a plain char can
    // hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Case is ignored but the whole name must match: "INFO" works, "warn" falls through to the
    // warning below.
    for (auto [name, level] : {std::pair{"info", engine::LogLevel::Info},
                               std::pair{"warning", engine::LogLevel::Warning},
                               std::pair{"error", engine::LogLevel::Error}})
        if (lower == name) return level;
    warning = "REDRUN_LOG=" + inQuotes(asked) +
              " names no log level (info, warning or error); the terminal shows warnings and "
              "errors";
    return engine::LogLevel::Warning;
}

namespace {

// A file the run will write at its end: its folder must be there and have room, or the whole
// run would be spent before the write fails.
bool checkOutputFile(const char* option, const std::string& file, std::string& error) {
    // "shots/a.png" gives "shots" and a bare "a.png" gives ".". "/a.png" needs its own case, as
    // the text before its slash is empty.
    const std::size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : file.substr(0, slash);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = std::string(option) + " " + inQuotes(file) + ": the folder " + inQuotes(folder) +
                " does not exist";
        return false;
    }
    // A failing stat is fine here: the file usually does not exist yet.
    if (stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = std::string(option) + " " + inQuotes(file) + " is a folder, not a file";
        return false;
    }
    // f_bavail counts the blocks open to ordinary users, without those reserved for root. If the
    // disk cannot be asked, the run goes ahead: only a clear zero refuses it.
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0) {
        error = std::string(option) + " " + inQuotes(file) + ": the disk holding " +
                inQuotes(folder) + " is full";
        return false;
    }
    return true;
}

}  // namespace

// An empty name means the option was not given, and is skipped. The screenshot is checked first,
// so its error is the one reported when both files are bad.
bool checkOutputFiles(const Options& options, std::string& error) {
    if (!options.screenshot.empty() && !checkOutputFile("--screenshot", options.screenshot, error))
        return false;
    if (!options.record.empty() && !checkOutputFile("--record", options.record, error))
        return false;
    return true;
}

}  // namespace app

#include "app/options.h"

#include <charconv>
#include <cmath>

namespace app {
namespace {
template <class T>
bool parseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

const char* usage() {
    return "Usage: redrun [options]\n"
           "  --headless          run without a window (prints a JSON summary at the end)\n"
           "  --scene N           start in scene N (0 start-up, 1 menu, 2-4 the worlds)\n"
           "  --seed N            fix the random generator\n"
           "  --seconds S         end after S seconds of game time\n"
           "  --autoplay          a simple bot steers the character and dodges\n"
           "  --screenshot FILE   render the frame after --seconds S to a PNG, without a display\n"
           "  --data-dir DIR      where progress is kept (default: the per-user data folder)\n"
           "  --lang CODE         the system language to use (\"ru\", \"en\", ...)\n"
           "  --device-id ID      the device identifier to use\n"
           "  --help              this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.scene) || o.scene < 0) {
                error = "--scene needs a build index (0 or more), got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            unsigned long long seed = 0;
            if (!parseNumber(v, seed)) {
                error = "--seed needs a whole number, got \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            if (!parseNumber(v, s) || !std::isfinite(s) || s < 0) {
                error = "--seconds needs a number of seconds (0 or more), got \"" + v + "\"";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--lang") {
            if (!value(o.lang)) return std::nullopt;
        } else if (a == "--device-id") {
            if (!value(o.deviceId)) return std::nullopt;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (!o.screenshot.empty() && !o.seconds) {
        error = "--screenshot needs --seconds S";
        return std::nullopt;
    }
    return o;
}

}  // namespace app

// redrun: the game. A window by default; --headless runs without one.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/screenshot.h"
#include "app/soak.h"
#include "app/windowed.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        std::cerr << "redrun: " << error << "\n\n" << app::usage();
        return 2;
    }
    if (options->help) {
        std::cout << app::usage();
        return 0;
    }
    // The log keeps every line; a player's terminal shows what went wrong, not the chatter.
    std::string logWarning;
    engine::log::setEchoLevel(
        app::terminalLogLevel(*options, std::getenv("REDRUN_LOG"), logWarning));
    if (!logWarning.empty()) engine::log::warning(logWarning);
    if (!app::checkOutputFiles(*options, error)) {
        std::cerr << "redrun: " << error << '\n';
        return 2;
    }
    if (!options->screenshot.empty()) return app::runScreenshot(*options);
    if (options->soak) return app::runSoak(*options);
    if (options->headless) return app::runHeadless(*options);
    return app::runWindowed(*options);
}

// redrun: the game. A window by default; --headless runs without one.
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/screenshot.h"
#include "app/soak.h"
#include "app/windowed.h"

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
    if (!app::checkOutputFiles(*options, error)) {
        std::cerr << "redrun: " << error << '\n';
        return 2;
    }
    if (!options->screenshot.empty()) return app::runScreenshot(*options);
    if (options->soak) return app::runSoak(*options);
    if (options->headless) return app::runHeadless(*options);
    return app::runWindowed(*options);
}

// Fuzzes the command-line parser: each line of the input is one argument (a last line needs
// no newline). A command line it accepts must keep the promises the program relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.push_back(std::move(arg));
            arg.clear();
        } else {
            arg.push_back(static_cast<char>(data[i]));
        }
    }
    if (!arg.empty()) args.push_back(std::move(arg));

    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (options->scene < 0) std::abort();
    if (options->seconds && (!std::isfinite(*options->seconds) || *options->seconds < 0))
        std::abort();
    if (!options->screenshot.empty() && !options->seconds) std::abort();
    if (options->size) {
        const auto [w, h] = *options->size;
        if (w < app::kMinSide || h < app::kMinSide || w > app::kMaxSide || h > app::kMaxSide)
            std::abort();
    }
    return 0;
}

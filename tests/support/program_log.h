#pragma once
// A program that a test starts writes its log to standard error; sent to a file, its warnings
// and errors come back into the test's own log here, so that they fall under the same rule as
// the test's (claimed, or the test fails).
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace redrun::testing {

// Relays the "[warning] ..." and "[error] ..." lines of `file`, each marked with the program's
// name; returns how many it relayed. A missing file relays none.
inline int relayProgramLog(const std::filesystem::path& file, std::string_view program) {
    std::ifstream in(file);
    int relayed = 0;
    for (std::string line; std::getline(in, line);) {
        for (auto [tag, level] :
             {std::pair{std::string_view("[warning] "), engine::LogLevel::Warning},
              std::pair{std::string_view("[error] "), engine::LogLevel::Error}}) {
            if (line.rfind(tag, 0) != 0) continue;
            engine::log::write(level, engine::str(program, ": ", line.substr(tag.size())));
            ++relayed;
        }
    }
    return relayed;
}

}  // namespace redrun::testing

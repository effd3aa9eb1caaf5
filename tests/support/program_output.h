#pragma once
// What a program that a test runs prints on standard output.
#include <array>
#include <cstdio>
#include <string>

namespace redrun::testing {

// The last line that `command` printed on standard output; "exit status N" when it failed.
inline std::string lastLineOf(const std::string& command) {
    std::string out, line;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe)) {
        line += buffer.data();
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            if (!line.empty()) out = line;
            line.clear();
        }
    }
    int status = pclose(pipe);
    return status == 0 ? out : "exit status " + std::to_string(status);
}

}  // namespace redrun::testing

#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test's own process
// (privileges given up, mounts of its own), and brings back the text it reports.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace engine::testing {

// What `inChild` returned in the child, with "(the child failed)" added when the child did not
// exit cleanly.
inline std::string reportFromChild(const std::function<std::string()>& inChild) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const std::string report = inChild();
        (void)!::write(out[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "\n(the child failed)";
    return report;
}

}  // namespace engine::testing

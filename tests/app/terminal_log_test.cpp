// A player's terminal: the program shows the warnings and errors of its log only; --verbose or
// REDRUN_LOG=info shows every line, and a REDRUN_LOG that names no level is a warning.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "tests/support/program_log.h"
#include "tests/support/scratch_folder.h"

namespace app {
namespace terminal_log_test {
namespace {

namespace fs = std::filesystem;

class TerminalLog : public redrun::testing::ScratchFolderTest {
protected:
    TerminalLog() : ScratchFolderTest("redrun_terminal_") {}

    // Runs the program into the menu for a second with `env` set (and REDRUN_LOG unset unless
    // `env` sets it); returns what it wrote on stderr, whose warnings and errors are the test's.
    std::string terminalOf(const std::string& env, const std::string& args) {
        const fs::path file = dir_ / ("stderr_" + std::to_string(runs_++) + ".log");
        const std::string command = "env -u REDRUN_LOG " + env + " " + std::string(REDRUN_PROGRAM) +
                                    " --headless --scene 1 --seconds 1 --device-id terminal "
                                    "--data-dir " +
                                    (dir_ / "data").string() + " " + args + " >/dev/null 2>" +
                                    file.string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        redrun::testing::relayProgramLog(file, "redrun");
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    int runs_ = 0;
};

TEST_F(TerminalLog, ShowsInformationLinesOnlyWhenAskedFor) {
    struct Case {
        const char* env;
        const char* args;
        bool info;
    };
    for (const Case& c :
         {Case{"", "", false}, Case{"REDRUN_LOG=warning", "", false},
          Case{"REDRUN_LOG=error", "", false}, Case{"", "--verbose", true},
          Case{"REDRUN_LOG=info", "", true}, Case{"REDRUN_LOG=error", "--verbose", true}}) {
        SCOPED_TRACE(std::string(c.env) + " " + c.args);
        const std::string terminal = terminalOf(c.env, c.args);
        if (c.info) {
            // Lines of the start and of the menu, as written.
            EXPECT_NE(terminal.find("[info] Progress: best 0"), std::string::npos) << terminal;
            EXPECT_NE(terminal.find("[info] SKIN_0\n"), std::string::npos) << terminal;
        } else {
            EXPECT_EQ(terminal.find("[info]"), std::string::npos) << terminal;
        }
    }
}

TEST_F(TerminalLog, ABadLevelIsAWarningNamingItAndTheTerminalStaysQuiet) {
    engine::LogCapture capture;
    capture.expect(engine::LogLevel::Warning, "REDRUN_LOG=\"loud\" names no log level");
    const std::string terminal = terminalOf("REDRUN_LOG=loud", "");
    EXPECT_NE(terminal.find("[warning] REDRUN_LOG=\"loud\" names no log level"), std::string::npos)
        << terminal;
    EXPECT_EQ(terminal.find("[info]"), std::string::npos) << terminal;
}

}  // namespace
}  // namespace terminal_log_test
}  // namespace app

// The files a run writes at its end: a folder that is not there is refused before the run,
// and a write that fails (a full disk) is an error, never a reported success.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/run/recording.h"
#include "engine/core/log.h"
#include "tests/support/program_log.h"
#include "tests/support/scratch_folder.h"

namespace app {
namespace output_files_test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    // Stays -1 when the pipe could not be opened or the command did not exit normally, so neither
    // can pass for success.
    int exit = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

class OutputFiles : public redrun::testing::ScratchFolderTest {
protected:
    OutputFiles() : ScratchFolderTest("redrun_output_") {}

    // Runs the program from the test's folder; its warnings and errors come into the test's log.
    Outcome run(const std::string& args) {
        const fs::path err = dir_ / "stderr.log";
        // If the shell never started, the stderr of an earlier run in the same test would
        // otherwise be read as this one's.
        fs::remove(err);
        // The cd makes relative names in args, such as missing/shot.png, resolve inside the test's
        // folder. The dummy drivers let SDL work without a display or a sound device. Only stdout
        // comes through the pipe; stderr goes to a file, so the two can be checked apart.
        const std::string command = "cd " + dir_.string() + " && SDL_VIDEODRIVER=dummy " +
                                    "SDL_AUDIODRIVER=dummy " + REDRUN_PROGRAM + " " + args +
                                    " --data-dir " + (dir_ / "data").string() + " 2>" +
                                    err.string();
        Outcome r;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer{};
            while (fgets(buffer.data(), int(buffer.size()), pipe)) r.out += buffer.data();
            // pclose waits for the command to end and returns a wait status, from which the exit
            // code still has to be extracted.
            int status = pclose(pipe);
            r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::ifstream in(err);
        r.err.assign(std::istreambuf_iterator<char>(in), {});
        redrun::testing::relayProgramLog(err, "redrun");
        return r;
    }
};

TEST_F(OutputFiles, AFolderThatCannotTakeTheFileIsRefusedBeforeTheRun) {
    // One name that exists but is a folder; the other, "missing", is never created.
    fs::create_directories(dir_ / "a-folder");
    struct Case {
        std::string args;
        std::string fragment;
    };
    const Case cases[] = {
        {"--screenshot missing/shot.png --seconds 0", "the folder \"missing\" does not exist"},
        {"--headless --seconds 0 --record missing/run.rec",
         "the folder \"missing\" does not exist"},
        {"--screenshot a-folder --seconds 0", "\"a-folder\" is a folder, not a file"},
        {"--headless --seconds 0 --record a-folder", "\"a-folder\" is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = run(c.args);
        // 2 is the status for a refused command line; a write that fails later only has to give
        // something other than 0.
        EXPECT_EQ(r.exit, 2) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        // Refused before the game started: nothing ran, nothing was written.
        EXPECT_EQ(r.out, "");
        // run() passes this folder as --data-dir, so its absence stands for a game that never
        // started.
        EXPECT_FALSE(fs::exists(dir_ / "data")) << "the run started";
        EXPECT_FALSE(fs::exists(dir_ / "missing"));
    }
}

// On Linux /dev/full can be opened but every write to it fails for lack of space, so the error
// comes at the write, not from the check of the folder.
TEST_F(OutputFiles, AWriteOntoAFullDiskIsAnError) {
    engine::LogAudit::open()->claim(engine::LogLevel::Error,
                                    "Cannot write /dev/full: No space left on device");
    Outcome shot = run("--screenshot /dev/full --seconds 0 --size 64x64");
    EXPECT_NE(shot.exit, 0);
    // "wrote" is how the program reports a saved screenshot on stdout, as the next test expects.
    EXPECT_EQ(shot.out.find("wrote"), std::string::npos) << shot.out;

    Outcome record = run("--headless --seconds 0 --record /dev/full");
    EXPECT_NE(record.exit, 0);
    EXPECT_NE(record.err.find("cannot write the recording /dev/full: No space left on device"),
              std::string::npos)
        << record.err;
}

TEST_F(OutputFiles, AFileInTheCurrentFolderIsWrittenWhole) {
    Outcome shot = run("--screenshot shot.png --seconds 0 --size 64x64");
    EXPECT_EQ(shot.exit, 0) << shot.err;
    EXPECT_NE(shot.out.find("redrun: wrote shot.png (64x64"), std::string::npos) << shot.out;
    std::ifstream png(dir_ / "shot.png", std::ios::binary);
    // Starts as zero bytes, so a missing or short file cannot match the signature.
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    // The eight signature bytes alone would pass the check above.
    EXPECT_GT(fs::file_size(dir_ / "shot.png"), 64u);

    // Half a second instead of 0, so that there are frames to record.
    Outcome record = run("--headless --seconds 0.5 --record run.rec");
    EXPECT_EQ(record.exit, 0) << record.err;
    std::ifstream rec(dir_ / "run.rec");
    std::string text((std::istreambuf_iterator<char>(rec)), {});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');  // whole, to its last line
    std::string error;
    // Reading it back checks the content too, which the final newline alone does not.
    EXPECT_TRUE(game::loadRecording(dir_ / "run.rec", error)) << error;
}

}  // namespace
}  // namespace output_files_test
}  // namespace app

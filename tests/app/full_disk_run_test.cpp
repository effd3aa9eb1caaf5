// The disk fills during a session: the real program beats the boss of world 1 exactly as on a
// healthy disk, says once that progress is not being kept, and keeps it all once there is room.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "tests/support/full_disk_mount.h"
#include "tests/support/program_log.h"

extern char** environ;

namespace app {
namespace full_disk_run_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWarning = "progress is not being kept for now";

// The boss world's bot run, in the background; verbose, its terminal says when its files are
// open.
pid_t startRun(const fs::path& dataDir, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string data = dataDir.string();
    const char* argv[] = {REDRUN_PROGRAM,   "--headless", "--autoplay", "--scene",   "3",
                          "--seed",         "4",          "--seconds",  "300",       "--device-id",
                          "full-disk-test", "--data-dir", data.c_str(), "--verbose", nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, REDRUN_PROGRAM, &files, nullptr, const_cast<char**>(argv), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

bool running(pid_t pid, int& status) {
    return waitpid(pid, &status, WNOHANG) == 0;
}

std::string lastLine(const fs::path& file) {
    std::ifstream in(file);
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line;
    return last;
}

bool contains(const fs::path& file, const std::string& text) {
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

// Every entry of a settings file, as stored (hashed names, enciphered values).
std::map<std::string, std::string> entries(const fs::path& file) {
    std::map<std::string, std::string> found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &query, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(query) == SQLITE_ROW)
                found[reinterpret_cast<const char*>(sqlite3_column_text(query, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return found;
}

template <class Done>
void waitFor(pid_t pid, int& status, bool& exited, Done done) {
    using namespace std::chrono;
    auto until = steady_clock::now() + minutes(2);
    while (!done() && steady_clock::now() < until) {
        if (!running(pid, status)) {
            exited = true;
            return;
        }
        std::this_thread::sleep_for(microseconds(200));
    }
}

TEST(FullDisk, TheBossWorldIsBeatenAsOnAHealthyDiskAndTheProgressIsKeptOnceThereIsRoom) {
    redrun::testing::SmallDisk disk("redrun_full_disk_run", 4u << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path healthy =
        fs::temp_directory_path() / ("redrun_full_disk_healthy_" + std::to_string(getpid()));
    fs::remove_all(healthy);
    fs::create_directories(healthy);

    int status = 0;
    pid_t pid = startRun(healthy / "data", healthy / "out", healthy / "err");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string summary = lastLine(healthy / "out");
    ASSERT_NE(summary.find("\"ended\":\"boss\""), std::string::npos) << summary;
    redrun::testing::relayProgramLog(healthy / "err", "redrun (healthy disk)");

    // The disk gets room again only after the first save was refused: the session saves on a
    // full disk, then on one with room.
    // Its output goes where a terminal's would, not onto the full disk: there a warning
    // written once the disk is full would be lost with the disk's last byte.
    const fs::path data = disk.root() / "data", out = healthy / "full-out",
                   err = healthy / "full-err";
    fs::create_directories(data);
    pid = startRun(data, out, err);
    ASSERT_GT(pid, 0);
    bool exited = false;
    // Both files of the data folder open: the disk fills during the session, not before it.
    // A file's "-shm" comes with its first look, before it is opened for writing: the progress is
    // told once the settings are open, and the games service speaks once its profile is.
    waitFor(pid, status, exited, [&] {
        return contains(err, "[info] Progress: ") && contains(err, "[info] Games service: ");
    });
    ASSERT_FALSE(exited) << "the run ended before its files were open";
    ASSERT_TRUE(disk.fill());
    waitFor(pid, status, exited, [&] { return contains(err, kWarning); });
    ASSERT_FALSE(exited) << "the run ended before a save was refused";
    disk.makeRoom();
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(lastLine(out), summary);
    engine::LogAudit::open()->claim(engine::LogLevel::Warning, kWarning);
    redrun::testing::relayProgramLog(err, "redrun (full disk)");
    std::ifstream in(err);
    int warnings = 0;
    for (std::string line; std::getline(in, line);) warnings += line.find(kWarning) != line.npos;
    EXPECT_EQ(warnings, 1);
    // Everything the healthy run kept, this one kept too: what was refused came later.
    auto kept = entries(data / "settings.db");
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(kept, entries(healthy / "data" / "settings.db"));
    fs::remove_all(healthy);
}

}  // namespace
}  // namespace full_disk_run_test
}  // namespace app

// Both stores of the data folder (the settings and the games profile) on a folder the game may
// not write as root either: a read-only mount, an immutable file or folder, a full disk. Each
// is read and played from, and reported once as read-only with the system's cause; neither is
// called damaged or unreadable, and neither file is changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "engine/services/games_profile.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/stage.h"
#include "tests/engine/support/child_report.h"
#include "tests/engine/support/file_bytes.h"

namespace engine::testing {
namespace read_only_store_test {
namespace {

namespace fs = std::filesystem;

// Sets or clears the immutable flag (chattr +i); the system's reason when it cannot.
std::string setImmutable(const fs::path& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    int flags = 0;
    std::string why;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why = std::strerror(errno);
    } else {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = std::strerror(errno);
    }
    ::close(fd);
    return why;
}

// Fills the file system of `folder` until it takes no more.
std::string fill(const fs::path& folder) {
    int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    std::string why = errno == ENOSPC ? "" : std::strerror(errno);
    for (std::size_t size = 512; size > 0; size /= 2)  // the last bytes of the last block
        while (::write(fd, block.data(), size) > 0) {
        }
    ::close(fd);
    return why;
}

// The data folder as the case leaves it, made inside the test's own mount namespace, so no
// mount outlives the child or is seen by any other process. "SKIP …" when the machine cannot
// make the case.
struct Condition {
    const char* name;
    // Before the stores are made (a mount to make them on); "" or why it cannot be done.
    std::function<std::string(const fs::path& folder)> before;
    // After the stores are made and closed.
    std::function<std::string(const fs::path& folder)> after;
    const char* cause;  // the system's words in the report
    friend void PrintTo(const Condition& c, std::ostream* os) { *os << c.name; }
};

std::string nothing(const fs::path&) {
    return "";
}

// Runs `body` in a forked child with its own mount namespace; what it returned.
std::string inOwnMounts(const std::function<std::string()>& body) {
    return reportFromChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0)
            return str("SKIP no mount namespace of its own here (", std::strerror(errno), ")");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return str("SKIP mounts cannot be made private here (", std::strerror(errno), ")");
        return body();
    });
}

class ReadOnlyDataFolder : public ::testing::TestWithParam<Condition> {};

TEST_P(ReadOnlyDataFolder, BothStoresArePlayedFromAndReportedOnceAsReadOnly) {
    const Condition& c = GetParam();
    Stage stage;
    const fs::path folder = stage.tempFolder() / "data";
    fs::create_directories(folder);
    const fs::path settingsFile = folder / "settings.db";
    const fs::path profileFile = folder / "games-profile.db";

    std::string report = inOwnMounts([&]() -> std::string {
        if (std::string why = c.before(folder); !why.empty()) return "SKIP " + why;
        {
            auto settings = SettingsStore::open(settingsFile);
            auto profile = GamesProfile::open(profileFile);
            if (!settings->isPersistent() || !profile->isPersistent())
                return "the stores could not be made";
            settings->setText("BRONZE", "120");
            profile->setValue("player", "ann");
            profile->unlock("first-run", 1700000000);
        }
        const std::string settingsBytes = bytesOf(settingsFile);
        const std::string profileBytes = bytesOf(profileFile);
        if (std::string why = c.after(folder); !why.empty()) return "SKIP " + why;
        const auto names = namesIn(folder);
        stage.log().clear();
        std::string lines;
        {
            auto settings = SettingsStore::open(settingsFile);
            auto profile = GamesProfile::open(profileFile);
            lines += str(settings->isPersistent() ? "persistent" : "memory", ' ',
                         settings->getText("BRONZE").value_or("none"), '\n');
            auto unlocked = profile->unlocked();
            lines += str(profile->isPersistent() ? "persistent" : "memory", ' ',
                         profile->value("player").value_or("none"), ' ', unlocked.size(), '\n');
            settings->setText("BRONZE", "130");  // the session goes on in memory
            lines += str(settings->getText("BRONZE").value_or("none"), '\n');
        }
        lines += str(bytesOf(settingsFile) == settingsBytes ? "same" : "changed", ' ',
                     bytesOf(profileFile) == profileBytes ? "same" : "changed", ' ',
                     namesIn(folder) == names ? "same" : "changed", '\n');
        for (const LogEntry& entry : stage.log().entries())
            lines += str(entry.level == LogLevel::Error ? "E " : "W ", entry.text, '\n');
        return lines;
    });
    // The flag outlives the child: cleared here, whatever the child did.
    for (const fs::path& path : {settingsFile, profileFile, folder})
        if (fs::exists(path)) (void)setImmutable(path, false);
    if (report.starts_with("SKIP")) GTEST_SKIP() << c.name << ": " << report.substr(5);

    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = report.find('\n', at)) != std::string::npos;
         at = next + 1)
        lines.push_back(report.substr(at, next - at));
    ASSERT_EQ(lines.size(), 8u) << "one error and one warning for each store:\n" << report;
    EXPECT_EQ(lines[0], "memory 120") << "the session starts from what the settings hold";
    EXPECT_EQ(lines[1], "memory ann 1") << "and from what the profile holds";
    EXPECT_EQ(lines[2], "130");
    EXPECT_EQ(lines[3], "same same same") << "a file, or the folder, was changed";
    for (auto [line, file] : {std::pair{4, &settingsFile}, std::pair{6, &profileFile}}) {
        const std::string& error = lines[static_cast<std::size_t>(line)];
        EXPECT_TRUE(error.starts_with("E ")) << error;
        EXPECT_NE(error.find(str('"', file->string(), "\" is read-only (")), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        for (const char* wrong : {"damaged", "cannot be read", "cannot be opened"})
            EXPECT_EQ(error.find(wrong), std::string::npos) << error;
        const std::string& warning = lines[static_cast<std::size_t>(line) + 1];
        EXPECT_TRUE(warning.starts_with("W ") && warning.find("in memory") != std::string::npos)
            << warning;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyDataFolder,
    ::testing::Values(
        Condition{"ReadOnlyMount", nothing,
                  [](const fs::path& folder) -> std::string {
                      if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                          ::mount(nullptr, folder.c_str(), nullptr,
                                  MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                          return str("a read-only bind mount cannot be made here (",
                                     std::strerror(errno), ")");
                      return "";
                  },
                  "Read-only file system"},
        Condition{"ImmutableFiles", nothing,
                  [](const fs::path& folder) -> std::string {
                      for (const char* name : {"settings.db", "games-profile.db"})
                          if (std::string why = setImmutable(folder / name, true); !why.empty())
                              return str("files cannot be made immutable here (", why, ")");
                      return "";
                  },
                  "Operation not permitted"},
        Condition{"ImmutableFolder", nothing,
                  [](const fs::path& folder) -> std::string {
                      if (std::string why = setImmutable(folder, true); !why.empty())
                          return str("folders cannot be made immutable here (", why, ")");
                      return "";
                  },
                  "Operation not permitted"},
        Condition{"FullDisk",
                  [](const fs::path& folder) -> std::string {
                      if (::mount("redrun-test", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
                          return str("a small tmpfs cannot be mounted here (", std::strerror(errno),
                                     ")");
                      return "";
                  },
                  fill, "No space left on device"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace read_only_store_test
}  // namespace engine::testing

// The settings store on real SQLite files: writes survive a killed process, files that are not
// a healthy store are reported (in one line, with the system's cause) and left untouched, a
// read-only store or a second copy of the game plays on memory, a full disk loses nothing and
// fails no write, and any text round-trips.
#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "engine/services/games_profile.h"
#include "engine/testing/stage.h"
#include "tests/engine/support/bad_files.h"
#include "tests/engine/support/child_report.h"
#include "tests/engine/support/file_bytes.h"
#include "tests/support/full_disk_mount.h"

namespace engine::testing {
namespace settings_store_test {
namespace {

namespace fs = std::filesystem;

// A store of ours with a few settings, closed.
void makeStore(const fs::path& file) {
    // Closing happens when the returned owner leaves this scope. The ASSERT ends only this helper,
    // so a failed opening leaves the file without settings and the caller still runs on.
    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store->isPersistent());
    // Twenty rows, each a run of one letter: key0 holds a hundred times "a", key1 a hundred times
    // "b", up to key19 with "t".
    for (int i = 0; i < 20; ++i) store->setText(str("key", i), std::string(100, char('a' + i)));
}

// Checks that save() folds the write-ahead log into the main file, by measuring the log before and
// after, then by reading a copy of the main file without its log.
TEST(SettingsStore, SaveLeavesEverythingInTheFileItself) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    auto store = SettingsStore::open(file);
    store->setText("coins", "120");
    fs::path log = file.string() + "-wal";
    ASSERT_GT(fs::file_size(log), 0u);  // the write sits in the log until a checkpoint
    store->save();
    // The log must still be there, only empty: file_size throws on a missing file.
    EXPECT_EQ(fs::file_size(log), 0u);
    // A copy of the file alone, as a backup would take it, holds the value.
    fs::path copy = stage.tempFolder() / "copy.db";
    // The copy is taken while the store is still open, so only save() can have put the value
    // there; closing has had no chance to.
    fs::copy_file(file, copy);
    EXPECT_EQ(SettingsStore::open(copy)->getText("coins"), "120");
    SettingsStore::inMemory()->save();  // nothing to fold: no error
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

// The two ways the child stops. Neither closes the store: the first leaves through _exit, the
// second is stopped from outside while it waits.
enum class Ending { ExitWithoutClosing, KilledAfterWriting };

// Carries only the parameter, so that one test body runs once for each ending.
class KilledWriter : public ::testing::TestWithParam<Ending> {};

// A store is made and closed, a child reopens it, writes and ends abruptly, and the parent then
// opens the same file. What the child's calls returned from must all be readable, deletions
// included.
TEST_P(KilledWriter, EveryFinishedWriteIsThereOnReopening) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    {
        // This store is closed by the end of the block, before the fork: an SQLite connection must
        // not be carried into a child process.
        auto store = SettingsStore::open(file);
        store->setText("best", "10");
        store->setText("gone", "soon");
    }
    // One byte through this pipe tells the parent that the writes have returned. Only the killed
    // ending uses it; for the other one the exit status is enough.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes, then ends without closing the store or running any destructor.
        ::close(ready[0]);
        // An exception must not leave this block, or the child would carry on inside the test
        // framework as a second test runner. It becomes exit code 4 instead.
        try {
            // release() gives up ownership, so no unique owner closes the store when the scope is
            // left.
            SettingsStore* store = SettingsStore::open(file).release();
            if (!store->isPersistent()) ::_exit(3);
            store->setText("best", "57");
            store->deleteKey("gone");
            for (int i = 0; i < 30; ++i) store->setText(str("level", i), str(i * i));
            store->setText("name", "Аня");
        } catch (...) {
            ::_exit(4);
        }
        // _exit skips static destructors and exit handlers too, so nothing gets a late chance to
        // tidy the store.
        if (GetParam() == Ending::ExitWithoutClosing) ::_exit(0);
        (void)!::write(ready[1], "w", 1);
        // Keeps the process alive with the store open until SIGKILL comes. The loop is needed
        // because pause() returns after a handled signal.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    int status = 0;
    if (GetParam() == Ending::KilledAfterWriting) {
        char signal = 0;
        // If the child dies early, read returns 0 at the end of the pipe and this fails. That
        // works only because the parent closed its own writing end above; with it open, the read
        // would wait forever.
        ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the child ended before writing";
        ::kill(child, SIGKILL);
        // The child must be reaped before the file is opened again: by then the process is gone,
        // and the locks it held with it.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    ::close(ready[0]);

    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(store->getText("best"), "57");
    // "gone" was written in the earlier, properly closed session, so this shows that a deletion
    // survives the kill as well as a write does.
    EXPECT_FALSE(store->hasKey("gone"));
    // The last of the thirty writes in the loop: 29 * 29 = 841.
    EXPECT_EQ(store->getText("level29"), "841");
    EXPECT_EQ(store->getText("name"), "Аня");
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

// The third argument turns each parameter into the suffix of the test's name, which may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Endings, KilledWriter,
                         ::testing::Values(Ending::ExitWithoutClosing, Ending::KilledAfterWriting),
                         [](const auto& test) {
                             return test.param == Ending::ExitWithoutClosing ? "ExitWithoutClosing"
                                                                             : "KilledAfterWriting";
                         });

// A killed session leaves its saves in the write-ahead log; one damaged frame there makes SQLite
// drop every save after it. That is said at start, with the count, never passed over.
TEST(SettingsStore, SavesADamagedLogTakesWithItAreReportedAtStart) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    // The temporary store is closed at the end of this statement, before the child starts its own
    // log. So "best" does not depend on the frames damaged below.
    SettingsStore::open(file)->setText("best", "10");
    constexpr int kWrites = 12;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore* store = SettingsStore::open(file).release();  // never closed
        for (int i = 0; i < kWrites; ++i) store->setText(str("level", i), str(i));
        ::_exit(store->isPersistent() ? 0 : 3);
    }
    // Exit code 3 would mean the child's store was not on the file, and then there would be no log
    // worth damaging.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const fs::path log = file.string() + "-wal";
    // A frame in SQLite's log is a 24-byte header followed by one page, here of 4096 bytes.
    const std::size_t frameSize = 24 + 4096;
    // The log starts with a 32-byte header. With 12 frames it is 32 + 12 * 4120 = 49472 bytes
    // long, and the division gives 12 back.
    const std::size_t frames = (fs::file_size(log) - 32) / frameSize;
    // At least one frame for each write, so damage in the middle has saves both before and after
    // it.
    ASSERT_GE(frames, std::size_t{kWrites});
    std::string bytes = bytesOf(log);
    // With 12 frames, six are skipped and the offset is 32 + 6 * 4120 + 24 + 200 = 24976, in the
    // seventh frame. XOR with a nonzero value is sure to change the byte, so the frame's checksum
    // no longer matches.
    bytes[32 + frames / 2 * frameSize + 24 + 200] ^= 0x5A;  // inside the page of a middle frame
    writeBytes(log, bytes);

    // Registered before the opening that logs it. Frames are counted from 1 in the message, hence
    // the + 1: frame 7 of 12 in the example above. The text stops short of the number of lost
    // saves, which is checked separately below.
    stage.log().expect(
        LogLevel::Warning,
        str("Settings store \"", file.string(), "\": its write-ahead log \"", log.string(),
            "\" is damaged at frame ", frames / 2 + 1, " of ", frames, ": the last "));
    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(store->getText("best"), "10");
    EXPECT_EQ(store->getText("level0"), "0") << "saves before the damage are read back";
    // The loss is counted from what the store can no longer find, not worked out from the frames,
    // and then compared with the number in the message.
    int missing = 0;
    for (int i = 0; i < kWrites; ++i) missing += store->hasKey(str("level", i)) ? 0 : 1;
    // An ASSERT, because the next check reads element 0 of the list.
    ASSERT_EQ(stage.log().count(LogLevel::Warning), 1);
    EXPECT_NE(stage.log().texts(LogLevel::Warning)[0].find(str("the last ", missing, " saves")),
              std::string::npos)
        << "the count is what was lost: " << missing;
    EXPECT_GT(missing, 0);
    // The store has to be closed first, or the opening below would meet a file still in use. The
    // second opening must add no warning.
    store.reset();
    EXPECT_TRUE(SettingsStore::open(file)->isPersistent());
    EXPECT_EQ(stage.log().count(LogLevel::Warning), 1) << "said once, at the start after the kill";
}

// A frame cut short by a kill in the middle of a save is no loss: that save never returned.
TEST(SettingsStore, ALogCutShortByAKillIsNoLoss) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore* store = SettingsStore::open(file).release();
        // Five saves, level0 to level4, so the frame at the end of the log belongs to level4.
        for (int i = 0; i < 5; ++i) store->setText(str("level", i), str(i));
        ::_exit(store->isPersistent() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const fs::path log = file.string() + "-wal";
    // 1000 bytes are less than one frame of 4120, so only the last frame becomes incomplete and
    // those before it stay whole.
    fs::resize_file(log, fs::file_size(log) - 1000);  // the last frame half written
    auto store = SettingsStore::open(file);
    EXPECT_EQ(store->getText("level3"), "3");
    // Only the save in the cut frame is missing. Unlike a damaged frame with whole ones after it,
    // a short tail must give no warning.
    EXPECT_FALSE(store->hasKey("level4"));
    EXPECT_EQ(stage.log().count(LogLevel::Warning), 0);
}

// Each parameter pairs a way to make a bad file with the reason the error must give for it.
class BadStoreFile : public ::testing::TestWithParam<BadFile> {};

// Takes the file's bytes and the folder's names before opening and compares both after closing, so
// a repair, a rewrite or a leftover helper file would show. In between, the store must work as a
// memory store.
TEST_P(BadStoreFile, IsReportedAndLeftAsItIs) {
    Stage stage;
    fs::path folder = stage.tempFolder() / "data";
    fs::create_directories(folder);
    fs::path file = folder / "settings.db";
    GetParam().make(file);
    ASSERT_TRUE(fs::exists(file));
    // Drops whatever was logged while the file was being made, so the counts below belong to the
    // opening alone.
    stage.log().clear();
    const std::string before = bytesOf(file);
    const auto namesBefore = namesIn(folder);

    auto store = SettingsStore::open(file);
    EXPECT_FALSE(store->isPersistent());
    // The store still names the file it was asked for, although it does not use it.
    EXPECT_EQ(store->file(), file);
    ASSERT_EQ(stage.log().count(LogLevel::Error), 1);
    std::string error = stage.log().texts(LogLevel::Error)[0];
    EXPECT_NE(error.find('"' + file.string() + '"'), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one message, one line: " << error;
    EXPECT_EQ(stage.log().count(LogLevel::Warning, "in memory"), 1);
    // This and the next line describe the same single error: its start with the path, and the
    // reason of the case.
    stage.log().expect(LogLevel::Error, str("Settings store \"", file.string(), "\" "));
    stage.log().expect(LogLevel::Error, GetParam().reason);
    stage.log().expect(LogLevel::Warning, "Settings are kept in memory only");

    // The session goes on in memory, and nothing of it reaches the file.
    store->setText("best", "3");
    EXPECT_EQ(store->getText("best"), "3");
    // Closing comes before the comparison, so a write made only at closing would be caught too.
    store.reset();
    EXPECT_EQ(bytesOf(file), before) << "the file was changed";
    EXPECT_EQ(namesIn(folder), namesBefore) << "files were added beside it";
}

// Two makers are handed over: one writes a healthy settings store, the other a games profile at
// the same path.
INSTANTIATE_TEST_SUITE_P(Cases, BadStoreFile,
                         ::testing::ValuesIn(badFilesOfKind(makeStore,
                                                            [](const fs::path& f) {
                                                                GamesProfile::open(f)->setValue(
                                                                    "player", "Player");
                                                            })),
                         [](const auto& test) { return test.param.name; });

// A path the store cannot be at: the message says what is there instead, in one line.
struct UnusablePath {
    // Also becomes the suffix of the test's name, so it must be made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(const fs::path& temp)> make;  // makes temp/data/settings.db unusable
    std::vector<std::string> reasons;                // fragments of the error
    friend void PrintTo(const UnusablePath& u, std::ostream* os) { *os << u.name; }
};

// The obstacle may stand at the file's own path or at its folder's, as each parameter sets it up.
class StoreAtUnusablePath : public ::testing::TestWithParam<UnusablePath> {};

// Puts the obstacle in place, opens the store over it and checks that one error holds every
// fragment, that the names are as before and that the session still accepts a write.
TEST_P(StoreAtUnusablePath, SaysWhatIsThereAndChangesNothing) {
    Stage stage;
    const fs::path temp = stage.tempFolder();
    // The maker gets the parent folder, not "data", because in some cases "data" itself is the
    // link or the file in the way.
    GetParam().make(temp);
    const auto namesBefore = namesIn(temp);
    stage.log().clear();

    auto store = SettingsStore::open(temp / "data" / "settings.db");
    EXPECT_FALSE(store->isPersistent());
    ASSERT_EQ(stage.log().count(LogLevel::Error), 1);
    std::string error = stage.log().texts(LogLevel::Error)[0];
    for (const std::string& reason : GetParam().reasons)
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    // "File exists" is the system's text when something already has the name. It does not say what
    // is there, so it must not stand in the message.
    EXPECT_EQ(error.find("File exists"), std::string::npos) << error;
    EXPECT_EQ(stage.log().count(LogLevel::Warning, "in memory"), 1);
    for (const std::string& reason : GetParam().reasons)
        stage.log().expect(LogLevel::Error, reason);
    stage.log().expect(LogLevel::Warning, "Settings are kept in memory only");
    store->setText("best", "3");
    EXPECT_EQ(namesIn(temp), namesBefore);
    // Creating a file through a dangling link would create the link's target, so the target is
    // checked as well as the link's own folder.
    EXPECT_FALSE(fs::exists(temp / "gone")) << "a link's target was made";
}

// Four cases: a dangling link and a wrong kind of entry, each once in the place of the file and
// once in the place of its folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreAtUnusablePath,
    ::testing::Values(UnusablePath{"FileIsALinkToNowhere",
                                   [](const fs::path& at) {
                                       fs::create_directory(at / "data");
                                       // The target comes first and the link second; "gone" is not
                                       // created, so the link leads nowhere.
                                       fs::create_symlink(at / "gone", at / "data" / "settings.db");
                                   },
                                   {"is a link to \"", "gone\", which does not exist"}},
                      UnusablePath{"FileIsAFolder",
                                   [](const fs::path& at) {
                                       // Creates "data" and, inside it, a folder with the name the
                                       // store's file should have.
                                       fs::create_directories(at / "data" / "settings.db");
                                   },
                                   {"settings.db\" is a folder"}},
                      UnusablePath{
                          "FolderIsALinkToNowhere",
                          [](const fs::path& at) { fs::create_symlink(at / "gone", at / "data"); },
                          {"cannot be created: its folder cannot be made: \"",
                           "data\" is a link to \"", "gone\", which does not exist"}},
                      UnusablePath{"FolderIsAFile",
                                   [](const fs::path& at) { writeBytes(at / "data", "notes"); },
                                   {"its folder cannot be made: \"", "data\" is a file"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Runs `body` in a forked child that has given up the privileges that let root write anything,
// so permission bits hold for root too, and returns what the body returned.
std::string inUnprivilegedChild(const std::function<std::string()>& body) {
    // The capabilities are dropped in the child only. The parent keeps its own and can restore the
    // permissions afterwards.
    return reportFromChild([&]() -> std::string {
        // The 0 stands for the calling thread.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the interface splits the capabilities over two 32-bit words, so the kernel
        // fills two structures.
        __user_cap_data_struct caps[2]{};
        if (::syscall(SYS_capget, &header, caps) != 0) return "SKIP capget failed";
        // The first two let a process pass the permission bits, the third lets it act as the owner
        // of any file. Their numbers are 1, 2 and 3, all in the first word, so bits 1 to 3 of
        // caps[0] are cleared.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            caps[0].effective &= ~(1u << cap);
        // The body runs only if the kernel took the new set. Otherwise the returned text starts
        // with "SKIP", which the caller turns into a skipped test.
        return ::syscall(SYS_capset, &header, caps) != 0 ? "SKIP capset failed" : body();
    });
}

// One way to forbid writing, with the permissions to set, the text the error must hold and the
// value the session should start from.
struct ReadOnlyCase {
    const char* name;
    bool withStore;         // a healthy store with "best" = "57" is there first
    fs::perms folderPerms;  // of the data folder, for the session
    fs::perms filePerms;    // of the store file
    // For a folder that forbids writing this is a new name in it; for a file that forbids writing
    // it is the store file itself.
    const char* probe;      // what the child tries to write first: when it can, no test
    std::vector<std::string> reasons;
    // "none" stands for a key that is not found.
    const char* best;  // what the session reads
    friend void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }
};

// The permissions are set by the parent, and the store is opened by a child that they really bind.
class ReadOnlyStore : public ::testing::TestWithParam<ReadOnlyCase> {};

// The child sends back one text of five lines: the kind of store, "best" as found, "best" after a
// write, the error and the warning. The parent puts the permissions back, splits the text and
// checks each line.
TEST_P(ReadOnlyStore, IsReportedAsSuchAndTheSessionPlaysOnWhatItHolds) {
    const ReadOnlyCase& c = GetParam();
    Stage stage;
    const fs::path folder = stage.tempFolder() / "data";
    const fs::path file = folder / "settings.db";
    fs::create_directories(folder);
    if (c.withStore) SettingsStore::open(file)->setText("best", "57");
    // Names and bytes are recorded before the permissions change, with the store already closed.
    const auto namesBefore = namesIn(folder);
    const std::string before = c.withStore ? bytesOf(file) : "";
    if (c.withStore) fs::permissions(file, c.filePerms);
    fs::permissions(folder, c.folderPerms);

    std::string report = inUnprivilegedChild([&]() -> std::string {
        // O_CREAT without O_TRUNC: if the probe is the store file and does open, its content is
        // left alone.
        int probe = ::open((folder / c.probe).c_str(), O_WRONLY | O_CREAT, 0644);
        if (probe >= 0) {
            ::close(probe);
            return "SKIP permission bits do not hold here, even without privileges";
        }
        // The child has its own copy of the log, so its entries reach the parent only as text in
        // the report.
        stage.log().clear();
        auto store = SettingsStore::open(file);
        std::string lines = str(store->isPersistent() ? "persistent" : "memory", '\n',
                                store->getText("best").value_or("none"), '\n');
        store->setText("best", "99");  // the session goes on in memory
        lines += store->getText("best").value_or("none") + "\n";
        // Every level other than Error gets "W ", so any extra entry, even an informational one,
        // raises the number of lines and fails the check for five.
        for (const LogEntry& entry : stage.log().entries())
            lines += str(entry.level == LogLevel::Error ? "E " : "W ", entry.text, '\n');
        return lines;
    });
    // Restored before any skip or failed check can leave the test, so the temporary folder can be
    // removed again.
    fs::permissions(folder, fs::perms::owner_all);
    if (c.withStore) fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    if (report.starts_with("SKIP")) GTEST_SKIP() << report;

    std::vector<std::string> lines;
    // Cuts the report at each newline. For "memory\n57\n" the first newline is at 6, giving
    // "memory"; the search goes on from 7, finds the next at 9 and gives "57".
    for (std::size_t at = 0, next; (next = report.find('\n', at)) != std::string::npos;
         at = next + 1)
        lines.push_back(report.substr(at, next - at));
    // A message that itself held a newline would give a sixth line, so this also checks that each
    // is one line.
    ASSERT_EQ(lines.size(), 5u) << "one error and one warning, each one line:\n" << report;
    EXPECT_EQ(lines[0], "memory");
    EXPECT_EQ(lines[1], c.best) << "the session starts from what the file holds";
    EXPECT_EQ(lines[2], "99");
    ASSERT_TRUE(lines[3].starts_with("E ")) << report;
    for (const std::string& reason : c.reasons)
        EXPECT_NE(lines[3].find(reason), std::string::npos) << lines[3];
    // A healthy file that cannot be written must not be reported as a broken one.
    EXPECT_EQ(lines[3].find("damaged"), std::string::npos) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("W ") && lines[4].find("in memory") != std::string::npos)
        << lines[4];
    EXPECT_EQ(namesIn(folder), namesBefore);
    if (c.withStore) {
        EXPECT_EQ(bytesOf(file), before) << "the file was changed";
    }
}

// The execute bit on a folder lets a process reach the files in it and the read bit lets it list
// them. Without the write bit no file can be added, which includes a log beside the store.
constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec;
constexpr fs::perms kReadOnlyFile = fs::perms::owner_read;
constexpr fs::perms kWritableFile = fs::perms::owner_read | fs::perms::owner_write;

// In the last case no store is made, so its file permissions are never applied.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyStore,
    ::testing::Values(ReadOnlyCase{"InAFolderItMayNotWrite",
                                   true,
                                   kReadOnlyFolder,
                                   kWritableFile,
                                   "probe",
                                   {"is read-only (its folder \"", "Permission denied"},
                                   "57"},
                      ReadOnlyCase{"AFileItMayNotWrite",
                                   true,
                                   fs::perms::owner_all,
                                   kReadOnlyFile,
                                   "settings.db",
                                   {"is read-only (the file cannot be written: Permission denied"},
                                   "57"},
                      ReadOnlyCase{"NoFileYetInAFolderItMayNotWrite",
                                   false,
                                   kReadOnlyFolder,
                                   kWritableFile,
                                   "probe",
                                   {"cannot be created: its folder \"", "Permission denied"},
                                   "none"}),
    [](const auto& test) { return std::string(test.param.name); });

// A start killed while making the file leaves its half-made file behind: the next start clears
// those, and only those.
TEST(SettingsStore, HalfMadeFilesOfAKilledStartAreClearedAndNothingElse) {
    // Two starts run over planted leftovers. Names that only resemble leftovers must survive both.
    Stage stage;
    const fs::path folder = stage.tempFolder() / "data";
    fs::create_directories(folder);
    // Near misses: nothing after the dash, letters outside hexadecimal, capitals, another ending,
    // another file's name, or something before the name. The leftovers planted below have
    // lower-case hexadecimal digits, with or without -journal, -wal or -shm.
    const char* kept[] = {"settings.db.new-",         "settings.db.new-notes",
                          "settings.db.new-1f3a.bak", "settings.db.new-1F3A",
                          "games-profile.db.new-77",  "settings.db.newer",
                          "my settings.db.new-12",    "settings.db.new-ab-journal.txt"};
    for (const char* name : kept) writeBytes(folder / name, "someone else's");
    // The link's name does look like a leftover, yet it must stay, as must the file it points to.
    fs::create_symlink(folder / "settings.db.new-", folder / "settings.db.new-abc");
    // Taken before any leftover is planted, so it holds just the kept files and the link.
    const auto others = namesIn(folder);
    // The first round starts without a store file and the second with one, so clearing is checked
    // in both situations.
    for (int start = 0; start < 2; ++start) {  // the first start, then a later one
        for (const char* name : {"settings.db.new-1f3a", "settings.db.new-1f3a-journal",
                                 "settings.db.new-9c-wal", "settings.db.new-9c-shm"})
            writeBytes(folder / name, "half made");
        auto store = SettingsStore::open(folder / "settings.db");
        ASSERT_TRUE(store->isPersistent()) << start;
        store->setText("best", "5");
        auto expected = others;
        // While the store is open, SQLite keeps its log and shared-memory file beside it. The
        // comparison therefore has to come before the store closes at the end of the round.
        expected.insert({"settings.db", "settings.db-wal", "settings.db-shm"});
        EXPECT_EQ(namesIn(folder), expected) << start;
        for (const char* name : kept) EXPECT_EQ(bytesOf(folder / name), "someone else's");
    }
}

// Two copies of the game on one data folder: the second reads what the first kept, plays on
// memory with one warning, and never waits on the first or fails a write.
TEST(SettingsStore, ASecondCopyOnTheFolderPlaysOnMemoryWithOneWarning) {
    Stage stage;
    // The folder is not created here: the first copy's opening has to make it.
    const fs::path folder = stage.tempFolder() / "shared";
    const fs::path file = folder / "settings.db";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::close(ready[0]);
        SettingsStore* store = SettingsStore::open(file).release();
        if (!store->isPersistent()) ::_exit(3);
        store->setText("best", "57");
        (void)!::write(ready[1], "w", 1);
        // Runs until the parent's SIGKILL, so the second copy meets a store that is open and being
        // written to.
        for (int i = 0;; ++i) store->setText("coins", str(i));  // writing all the while
    }
    ::close(ready[1]);
    char signal = 0;
    // Waiting for the byte makes sure that "best" is stored before the second copy opens the file.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the first copy did not start";
    ::close(ready[0]);

    stage.log().clear();
    {
        auto second = SettingsStore::open(file);
        EXPECT_FALSE(second->isPersistent());
        EXPECT_EQ(second->getText("best"), "57") << "what the first copy kept is shown";
        // Twenty writes, the last of them "19". They stay in the second copy's memory and must add
        // no further message.
        for (int i = 0; i < 20; ++i) second->setText("best", str(i));
        EXPECT_EQ(second->getText("best"), "19");
        EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
        // The opening and all twenty writes together give a single warning.
        ASSERT_EQ(stage.log().count(LogLevel::Warning), 1);
        std::string warning = stage.log().texts(LogLevel::Warning)[0];
        EXPECT_NE(warning.find(str("Another copy of Red Run is using \"", folder.string(), '"')),
                  std::string::npos)
            << warning;
        EXPECT_NE(warning.find("progress will not be kept"), std::string::npos) << warning;
        stage.log().expect(LogLevel::Warning,
                           str("Another copy of Red Run is using \"", folder.string(), '"'));
    }
    ::kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    // Had the first copy ended by itself, the second might not have been opened beside a live one,
    // and the checks above would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the first copy ended by itself: " << status;

    // A killed copy never blocks the next start, and the second copy's session left nothing.
    auto next = SettingsStore::open(file);
    EXPECT_TRUE(next->isPersistent());
    // 57 from the first copy and not 19 from the second: the memory session was not written back.
    EXPECT_EQ(next->getText("best"), "57");
}

TEST(SettingsStore, AnyTextRoundTripsAndIsKeptAcrossReopening) {
    // Quotes, semicolons and SQL text would break a statement glued together from strings; % and _
    // are wildcards in LIKE; two keys differ only in case; and the long value is far larger than a
    // 4096-byte page.
    const std::pair<std::string, std::string> entries[] = {
        {"plain", "42"},
        {"quote's \"double\"", "it's \"quoted\""},
        {"semi;colon", "a;b;c;"},
        {"'; DROP TABLE settings; --", "'; DROP TABLE settings; --"},
        {"percent_%", "50% off_"},
        {"Case", "upper"},
        {"case", "lower"},
        {"язык", "русский 🚀 日本語"},
        {"empty value", ""},
        {"", "empty key"},
        {"long", std::string(100000, 'x')},
    };
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    {
        auto store = SettingsStore::open(file);
        ASSERT_TRUE(store->isPersistent());
        // Every key is written twice, so the second pass has to replace a value: "first 42"
        // becomes "42".
        for (const auto& [key, value] : entries) store->setText(key, "first " + value);
        for (const auto& [key, value] : entries) store->setText(key, value);
    }
    auto store = SettingsStore::open(file);
    for (const auto& [key, value] : entries) {
        // hasKey tells a stored empty value from a missing key, for which getText gives nullopt.
        EXPECT_TRUE(store->hasKey(key)) << key;
        EXPECT_EQ(store->getText(key), value) << key;
    }
    EXPECT_FALSE(store->hasKey("missing"));
    EXPECT_EQ(store->getText("missing"), std::nullopt);
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

// Three sessions on one file: the first deletes a single key, the second wipes everything and
// writes again, the third reads what is left.
TEST(SettingsStore, DeletingKeysLasts) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    {
        auto store = SettingsStore::open(file);
        store->setText("a", "1");
        store->setText("b", "2");
        store->setText("c", "3");
        store->deleteKey("b");
        // Deleting a key that does not exist is no error.
        EXPECT_NO_THROW(store->deleteKey("never there"));
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_TRUE(store->hasKey("a"));
    }
    {
        auto store = SettingsStore::open(file);
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_EQ(store->getText("c"), "3");
        store->deleteAll();
        EXPECT_FALSE(store->hasKey("a"));
        // Written after the wipe in the same session, so it must be the only one of these keys to
        // survive.
        store->setText("after", "yes");
    }
    auto store = SettingsStore::open(file);
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_FALSE(store->hasKey("c"));
    EXPECT_EQ(store->getText("after"), "yes");
}

TEST(SettingsStore, AWriteToARemovedFileIsKeptInMemoryWithOneWarning) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    auto store = SettingsStore::open(file);
    store->setText("a", "1");
    // On Linux an open file can lose its name and still accept writes, which would vanish when it
    // is closed. The store has to notice this, as no write error would tell it.
    fs::remove(file);
    stage.log().expect(LogLevel::Warning, "was removed or moved while the game ran");
    // The write went nowhere: it is owed, not dropped, and the session reads it.
    EXPECT_NO_THROW(store->setText("a", "2"));
    EXPECT_NO_THROW(store->setText("b", "3"));
    EXPECT_EQ(store->getText("a"), "2");
    EXPECT_EQ(store->getText("b"), "3");
    // One owed change for each of the two keys written since the removal.
    EXPECT_EQ(store->owedChanges(), 2u);
    // Two writes found the file gone, but the path is named in one warning only.
    EXPECT_EQ(stage.log().count(LogLevel::Warning, file.string()), 1);
}

// A disk that really fills: a small tmpfs of the test's own.
class FullDisk : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the tests can count on a mounted disk
    // and a set path.
    void SetUp() override {
        if (!disk_.mounted()) GTEST_SKIP() << disk_.why();
        file_ = disk_.root() / "settings.db";
    }
    // What a fresh opening of the file finds, key by key.
    std::map<std::string, std::string> onDisk() {
        // The caller must have closed its own store first. A second store on a file in use would
        // be on memory and fail the next check.
        auto store = SettingsStore::open(file_);
        EXPECT_TRUE(store->isPersistent());
        std::map<std::string, std::string> found;
        // "gone" is on the list so that a lost deletion would show up in the result. Of the ten
        // big values only the first and the last are looked up.
        for (const char* key : {"kept", "coins", "boss", "gone", "after", "big0", "big9"})
            if (auto value = store->getText(key)) found[key] = *value;
        return found;
    }
    // Members are destroyed in reverse order, so the stage outlives the disk.
    Stage stage_;
    redrun::testing::SmallDisk disk_{"redrun_full_disk_store"};
    fs::path file_;
};

// Fills the disk under an open store, makes changes that cannot be written, then frees room and
// lets one more write carry them all. A fresh opening at the end shows what reached the disk.
TEST_F(FullDisk, WritesPlayOnInMemoryWithOneWarningAndAreAllSavedOnceThereIsRoom) {
    stage_.log().expect(LogLevel::Warning, "progress is not being kept for now");
    {
        // The inner block closes this store before onDisk() opens the file.
        auto store = SettingsStore::open(file_);
        store->setText("kept", "before");
        store->setText("gone", "soon");
        // Filled only after "kept" and "gone" are written, so both are on the disk and the later
        // deletion has something to remove.
        ASSERT_TRUE(disk_.fill());
        EXPECT_NO_THROW(store->setText("coins", "120"));
        // Without an owed change the disk was not really full for the store, and the rest of the
        // test would show nothing.
        ASSERT_GT(store->owedChanges(), 0u) << "the write found room on a full disk";
        // Overwriting, adding, deleting and an explicit save all happen with no room. The ten
        // values alone are 20000 bytes, several pages' worth.
        EXPECT_NO_THROW({
            store->setText("coins", "130");
            store->setText("boss", "1");
            store->deleteKey("gone");
            for (int i = 0; i < 10; ++i) store->setText(str("big", i), std::string(2000, 'b'));
            store->save();
        });
        // The session reads what it wrote, the disk or not.
        EXPECT_EQ(store->getText("coins"), "130");
        EXPECT_EQ(store->getText("boss"), "1");
        EXPECT_FALSE(store->hasKey("gone"));
        EXPECT_EQ(store->getText("kept"), "before");
        // Still the one warning from the first failed write, after all the changes that followed
        // it.
        EXPECT_EQ(stage_.log().count(LogLevel::Warning), 1);
        // The warning must also carry SQLite's own text for the cause.
        EXPECT_NE(stage_.log().count(LogLevel::Warning, "database or disk is full"), 0);

        // Freeing room writes nothing by itself; the next write is what starts the catching up.
        disk_.makeRoom();
        // The next write brings everything owed, not just itself.
        store->setText("after", "1");
        EXPECT_EQ(store->owedChanges(), 0u);
        EXPECT_EQ(stage_.log().count(LogLevel::Info, "being kept again"), 1);
    }
    // "coins" is 130, the later of the two owed values, and "gone" is absent because its deletion
    // was carried out as well.
    EXPECT_EQ(onDisk(), (std::map<std::string, std::string>{{"kept", "before"},
                                                            {"coins", "130"},
                                                            {"boss", "1"},
                                                            {"after", "1"},
                                                            {"big0", std::string(2000, 'b')},
                                                            {"big9", std::string(2000, 'b')}}));
    EXPECT_EQ(stage_.log().count(LogLevel::Warning), 1);
}

// Here no write follows the freeing of room, so closing the store is the last chance to save what
// is owed.
TEST_F(FullDisk, WhatIsOwedAtClosingIsSavedThenIfThereIsRoom) {
    stage_.log().expect(LogLevel::Warning, "progress is not being kept for now");
    {
        auto store = SettingsStore::open(file_);
        store->setText("kept", "before");
        ASSERT_TRUE(disk_.fill());
        store->deleteAll();
        store->setText("coins", "5");
        EXPECT_FALSE(store->hasKey("kept"));
        // The wipe counts as one change, however many keys it removes.
        EXPECT_EQ(store->owedChanges(), 2u);  // the wipe and the coins
        disk_.makeRoom();
    }
    // The wipe has to reach the file before the coins: the other way round it would remove them
    // too.
    EXPECT_EQ(onDisk(), (std::map<std::string, std::string>{{"coins", "5"}}));
}

}  // namespace
}  // namespace settings_store_test
}  // namespace engine::testing

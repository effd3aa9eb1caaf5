// The settings store on real SQLite files: writes survive a killed process, files that are not
// a healthy store are reported and left untouched, and any text round-trips.
#include "engine/storage/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include "engine/testing/stage.h"
#include "tests/engine/support/file_bytes.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// Runs SQL on a file with SQLite directly, as another program would.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

// A store of ours with a few settings, closed.
void makeStore(const fs::path& file) {
    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store->isPersistent());
    for (int i = 0; i < 20; ++i) store->setText(str("key", i), std::string(100, char('a' + i)));
}

TEST(SettingsStore, SaveLeavesEverythingInTheFileItself) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    auto store = SettingsStore::open(file);
    store->setText("coins", "120");
    fs::path log = file.string() + "-wal";
    ASSERT_GT(fs::file_size(log), 0u);  // the write sits in the log until a checkpoint
    store->save();
    EXPECT_EQ(fs::file_size(log), 0u);
    // A copy of the file alone, as a backup would take it, holds the value.
    fs::path copy = stage.tempFolder() / "copy.db";
    fs::copy_file(file, copy);
    EXPECT_EQ(SettingsStore::open(copy)->getText("coins"), "120");
    SettingsStore::inMemory()->save();  // nothing to fold: no error
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

enum class Ending { ExitWithoutClosing, KilledAfterWriting };

class KilledWriter : public ::testing::TestWithParam<Ending> {};

TEST_P(KilledWriter, EveryFinishedWriteIsThereOnReopening) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    {
        auto store = SettingsStore::open(file);
        store->setText("best", "10");
        store->setText("gone", "soon");
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes, then ends without closing the store or running any destructor.
        ::close(ready[0]);
        try {
            SettingsStore* store = SettingsStore::open(file).release();
            if (!store->isPersistent()) ::_exit(3);
            store->setText("best", "57");
            store->deleteKey("gone");
            for (int i = 0; i < 30; ++i) store->setText(str("level", i), str(i * i));
            store->setText("name", "Аня");
        } catch (...) {
            ::_exit(4);
        }
        if (GetParam() == Ending::ExitWithoutClosing) ::_exit(0);
        (void)!::write(ready[1], "w", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    int status = 0;
    if (GetParam() == Ending::KilledAfterWriting) {
        char signal = 0;
        ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the child ended before writing";
        ::kill(child, SIGKILL);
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
    EXPECT_FALSE(store->hasKey("gone"));
    EXPECT_EQ(store->getText("level29"), "841");
    EXPECT_EQ(store->getText("name"), "Аня");
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, KilledWriter,
                         ::testing::Values(Ending::ExitWithoutClosing, Ending::KilledAfterWriting),
                         [](const auto& test) {
                             return test.param == Ending::ExitWithoutClosing ? "ExitWithoutClosing"
                                                                             : "KilledAfterWriting";
                         });

struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;  // a fragment of the error
    friend void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }
};

class BadStoreFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadStoreFile, IsReportedAndLeftAsItIs) {
    Stage stage;
    fs::path folder = stage.tempFolder() / "data";
    fs::create_directories(folder);
    fs::path file = folder / "settings.db";
    GetParam().make(file);
    ASSERT_TRUE(fs::exists(file));
    stage.log().clear();
    const std::string before = bytesOf(file);
    const auto namesBefore = namesIn(folder);

    auto store = SettingsStore::open(file);
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(store->file(), file);
    ASSERT_EQ(stage.log().count(LogLevel::Error), 1);
    std::string error = stage.log().texts(LogLevel::Error)[0];
    EXPECT_NE(error.find('"' + file.string() + '"'), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(stage.log().count(LogLevel::Warning, "in memory"), 1);

    // The session goes on in memory, and nothing of it reaches the file.
    store->setText("best", "3");
    EXPECT_EQ(store->getText("best"), "3");
    store.reset();
    EXPECT_EQ(bytesOf(file), before) << "the file was changed";
    EXPECT_EQ(namesIn(folder), namesBefore) << "files were added beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoreFile,
    ::testing::Values(BadFile{"Empty", [](const fs::path& f) { writeBytes(f, ""); }, "is empty"},
                      BadFile{"RandomBytes",
                              [](const fs::path& f) {
                                  std::mt19937 random(5);
                                  std::string bytes(4096, '\0');
                                  for (char& c : bytes) c = static_cast<char>(random());
                                  writeBytes(f, bytes);
                              },
                              "not an SQLite database"},
                      BadFile{"AnotherProgramsDatabase",
                              [](const fs::path& f) {
                                  runSql(f,
                                         "PRAGMA journal_mode = WAL;"
                                         "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                                         "INSERT INTO notes (body) VALUES ('milk'), ('bread');");
                              },
                              "another program"},
                      BadFile{"DamagedStore",
                              [](const fs::path& f) {
                                  makeStore(f);
                                  std::string bytes = bytesOf(f);
                                  ASSERT_GE(bytes.size(), 8192u);
                                  // Scribble over the settings table's page; the header stays ours.
                                  for (std::size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\xA5';
                                  writeBytes(f, bytes);
                              },
                              "is damaged"},
                      BadFile{"CutShortStore",
                              [](const fs::path& f) {
                                  makeStore(f);
                                  fs::resize_file(f, 4096);
                              },
                              "is damaged"},
                      BadFile{"NewerFormat",
                              [](const fs::path& f) {
                                  makeStore(f);
                                  runSql(f,
                                         "PRAGMA journal_mode = DELETE; PRAGMA user_version = 2;");
                              },
                              "newer version"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SettingsStore, AnyTextRoundTripsAndIsKeptAcrossReopening) {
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
        for (const auto& [key, value] : entries) store->setText(key, "first " + value);
        for (const auto& [key, value] : entries) store->setText(key, value);
    }
    auto store = SettingsStore::open(file);
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(store->hasKey(key)) << key;
        EXPECT_EQ(store->getText(key), value) << key;
    }
    EXPECT_FALSE(store->hasKey("missing"));
    EXPECT_EQ(store->getText("missing"), std::nullopt);
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

TEST(SettingsStore, DeletingKeysLasts) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    {
        auto store = SettingsStore::open(file);
        store->setText("a", "1");
        store->setText("b", "2");
        store->setText("c", "3");
        store->deleteKey("b");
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
        store->setText("after", "yes");
    }
    auto store = SettingsStore::open(file);
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_FALSE(store->hasKey("c"));
    EXPECT_EQ(store->getText("after"), "yes");
}

TEST(SettingsStore, AWriteToARemovedFileIsAnError) {
    Stage stage;
    fs::path file = stage.tempFolder() / "settings.db";
    auto store = SettingsStore::open(file);
    store->setText("a", "1");
    fs::remove(file);
    try {
        store->setText("a", "2");
        ADD_FAILURE() << "the write was taken into a file that is gone";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace engine::testing

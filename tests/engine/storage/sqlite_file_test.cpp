// The shared file layer's layout check: it is read from the kind's schema, so every table and
// column the schema makes must be there, not just the first table of one kind of file.
#include "engine/storage/sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "engine/testing/stage.h"
#include "tests/engine/support/file_bytes.h"

namespace engine::testing {
namespace sqlite_file_test {
namespace {

namespace fs = std::filesystem;

constexpr SqliteFileKind kKind{
    "test file",
    0x52527446,
    1,
    "CREATE TABLE a (k TEXT PRIMARY KEY NOT NULL, v TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE b (x INTEGER NOT NULL, y INTEGER NOT NULL)",
};

struct Layout {
    const char* name;
    const char* tables;  // what the file holds besides a header of ours
    const char* reason;  // a fragment of the error
    friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

class FileOfOursWithAnotherLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(FileOfOursWithAnotherLayout, IsRefusedAndLeftAsItIs) {
    Stage stage;
    fs::path file = stage.tempFolder() / "test.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql = str("PRAGMA application_id = ", kKind.applicationId,
                          "; PRAGMA user_version = 1;", GetParam().tables);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    const std::string before = bytesOf(file);

    try {
        SqliteFile::open(file, kKind, {});
        ADD_FAILURE() << "a file without its layout was taken";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOfOursWithAnotherLayout,
    ::testing::Values(
        Layout{"NoTables", "", "has no a table"},
        Layout{"SecondTableMissing", "CREATE TABLE a (k TEXT PRIMARY KEY, v TEXT);",
               "has no b table"},
        Layout{"ColumnMissing",
               "CREATE TABLE a (k TEXT PRIMARY KEY, v TEXT); CREATE TABLE b (x INTEGER);",
               "has no y column in its b table"},
        Layout{"ColumnsRenamed",
               "CREATE TABLE a (key TEXT PRIMARY KEY, value TEXT); CREATE TABLE b (x, y);",
               "has no k column in its a table"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace sqlite_file_test
}  // namespace engine::testing

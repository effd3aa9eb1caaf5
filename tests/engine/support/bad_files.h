#pragma once
// Files at a store's path that are not a healthy file of its kind: one table for every kind of
// file over the shared file layer (the settings store, the games profile), so each kind is held
// to every case. Each is refused with `reason` in its message and left exactly as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/support/file_bytes.h"

namespace engine::testing {

// Runs SQL on a file with SQLite directly, as another program would.
inline void runSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

using MakeFile = std::function<void(const std::filesystem::path&)>;

struct BadFile {
    std::string name;
    MakeFile make;
    const char* reason;  // a fragment of the error
    friend void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }
};

// The cases for one kind of file: `healthy` makes a closed, healthy file of that kind of at
// least two pages, `otherKind` one of another kind of ours.
inline std::vector<BadFile> badFilesOfKind(MakeFile healthy, MakeFile otherKind) {
    namespace fs = std::filesystem;
    return {
        {"Empty", [](const fs::path& f) { writeBytes(f, ""); }, "is empty"},
        {"Text", [](const fs::path& f) { writeBytes(f, std::string(3000, 'x')); },
         "not an SQLite database"},
        {"RandomBytes",
         [](const fs::path& f) {
             std::mt19937 random(5);
             std::string bytes(4096, '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             writeBytes(f, bytes);
         },
         "not an SQLite database"},
        {"AnotherProgramsDatabase",
         [](const fs::path& f) {
             runSql(f,
                    "PRAGMA journal_mode = WAL;"
                    "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                    "INSERT INTO notes (body) VALUES ('milk'), ('bread');");
         },
         "another program"},
        {"AnotherKindOfOurs", otherKind, "another program or kind"},
        {"Damaged",
         [healthy](const fs::path& f) {
             healthy(f);
             std::string bytes = bytesOf(f);
             ASSERT_GE(bytes.size(), 8192u);
             // Scribble over a table's page; the header stays ours.
             for (std::size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = '\xA5';
             writeBytes(f, bytes);
         },
         "is damaged"},
        {"CutShort",
         [healthy](const fs::path& f) {
             healthy(f);
             fs::resize_file(f, 4096);
         },
         "is damaged"},
        {"NewerFormat",
         [healthy](const fs::path& f) {
             healthy(f);
             runSql(f, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 2;");
         },
         "newer version"},
    };
}

}  // namespace engine::testing

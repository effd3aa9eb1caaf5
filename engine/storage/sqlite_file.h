#pragma once
// One SQLite file of ours (the settings store, the games profile), kept with the care that never
// loses or spoils what the player saved:
// - a file is known as ours by its header before SQLite reads it, then checked page by page on
//   a read-only connection; a damaged, foreign or newer one is refused and left exactly as it is,
//   never replaced or repaired;
// - a new file is made complete under a temporary name and linked into place, so the file's own
//   name only ever holds a finished file;
// - every write is one transaction, on disk when it returns (WAL, synchronous FULL);
// - a process claims the file's folder before writing (folder_claim.h): a second copy of the
//   game on the same folder reads what is kept but writes nothing, and never waits on the first;
// - every message is one line, with the system's own cause where it gave one.
// Use from one thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/folder_claim.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A file that cannot be used, or a read or write on it that failed; the message names the file.
struct StoreError : std::runtime_error {
    // Line breaks in the text (SQLite's integrity reports have them) become "; ": one message,
    // one line of the log.
    explicit StoreError(std::string_view message);
};

// How a kind of file of ours is recognised and made.
struct SqliteFileKind {
    std::string_view label;       // names the file in messages: "settings store"
    std::uint32_t applicationId;  // PRAGMA application_id, offset 68 of the header
    int formatVersion;            // PRAGMA user_version of the schema below
    // The CREATE statements of a new file. A file is healthy only with every table and column
    // they make, so the check never drifts from the layout.
    std::string_view schema;
};

class SqliteFile {
public:
    // Opens a healthy file of the kind, making it (and its folder) when absent, and prepares the
    // statements once, to be used by their index. Half-made files an earlier, killed start left
    // beside it ("<name>.new-<hex>" and their journals) are removed first. Throws StoreError,
    // and leaves the file exactly as it was, when it is damaged, foreign, of a newer format,
    // read-only (the file or its folder), or when another process holds its folder.
    static SqliteFile open(const std::filesystem::path& file, const SqliteFileKind& kind,
                           std::span<const char* const> statements);
    // As open(), but never throws for a bad file: the problem is logged as an error and
    // `inMemoryWarning` as a warning, and an in-memory database comes back that still names
    // the file. A healthy file that cannot be written (read-only, on a read-only mount or a
    // full disk, or another copy of the game holds its folder) is copied into that database, so
    // the session starts from what is kept; another copy is no error: one warning says so.
    // Both open() and this warn when a killed session's log was damaged and saves in it are
    // lost.
    static SqliteFile openOrInMemory(const std::filesystem::path& file, const SqliteFileKind& kind,
                                     std::span<const char* const> statements,
                                     std::string_view inMemoryWarning);
    // A fresh in-memory database with the kind's schema.
    static SqliteFile inMemory(const SqliteFileKind& kind, std::span<const char* const> statements);

    SqliteFile(SqliteFile&&) noexcept = default;
    ~SqliteFile();

    bool isPersistent() const { return persistent_; }
    // The file asked for, also when openOrInMemory() fell back to memory; empty for inMemory().
    const std::filesystem::path& file() const { return file_; }

    // Folds the write-ahead log into the main file and empties it (a no-op in memory).
    // Throws StoreError when the file fails.
    void checkpoint();

    // Runs `body` (uses of the prepared statements) as one transaction: committed and synced when
    // this returns, rolled back (nothing of it kept) when the body or the commit throws, and
    // the error passed on. Throws StoreError when the file fails (disk full).
    template <class Body>
    void transaction(std::string_view action, Body&& body) {
        begin(action);
        try {
            body();
            commit(action);
        } catch (...) {
            rollback();
            throw;
        }
    }

    class Use;
    // The prepared statement `which` for one use; `action` ("reading \"best\"") names it in
    // errors.
    Use use(std::size_t which, std::string action) const;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

    SqliteFile(sqlite3* db, std::filesystem::path file, bool persistent, const SqliteFileKind& kind,
               std::span<const char* const> statements, FolderClaim claim = {});
    std::string where() const;
    void begin(std::string_view action);
    void commit(std::string_view action);
    void rollback() noexcept;
    [[noreturn]] void fail(std::string_view action) const;

    // Released last, once the file is closed.
    FolderClaim claim_;
    // Declared before the statements so that it closes after they are finalised.
    std::unique_ptr<sqlite3, Closer> db_;
    std::vector<std::unique_ptr<sqlite3_stmt, Finalizer>> statements_;
    std::string label_;
    std::filesystem::path file_;
    bool persistent_ = false;
};

// One use of a prepared statement. Parameters are bound in order, never pasted into the SQL,
// and the statement is left ready for its next use, also when a step throws. Bound texts must
// outlive the use.
class SqliteFile::Use {
public:
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& text(std::string_view value);  // binds the next parameter
    Use& number(long long value);

    // Steps a query: false when it has no more rows.
    bool row();
    // Runs a write to its end, committed and synced when it returns; the number of rows it
    // changed. A write into a file removed or moved while open would go nowhere: that throws.
    int write();

    // Columns of the current row.
    std::string textAt(int column) const;
    long long numberAt(int column) const;

private:
    friend class SqliteFile;
    Use(const SqliteFile& file, sqlite3_stmt* statement, std::string action);
    [[noreturn]] void fail() const { file_.fail(action_); }

    const SqliteFile& file_;
    sqlite3_stmt* statement_;
    std::string action_;
    int next_ = 1;
};

}  // namespace engine

/*
 * Opens an SQLite file of one given kind for writing, making it first when nothing bears its name.
 * A new file passes the same gates as an old one: its raw header, a read-only connection that
 * checks the contents, then the writable connection handed to the caller. A gate that fails throws
 * ProfileError through Refuser, so later steps can rely on the earlier ones. Connections stay in
 * Db until they are handed out, so a throw closes them before the caller's cleanup touches the
 * files.
 */
#include "engine/services/profile_file.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

#include "engine/core/log.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr int kBusyTimeoutMs = 2000;  // a second game instance waits instead of failing

std::string utf8(const fs::path& path) {
    auto text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// Keeps references only, so the path and the kind must outlive it. Both methods always throw,
// which is why the checks below go on without an else.
class Refuser {
public:
    Refuser(const fs::path& file, const DbFileKind& kind) : file_(file), kind_(kind) {}
    [[noreturn]] void reject(std::string_view problem) const {
        throw ProfileError(
            str(kind_.what, " \"", utf8(file_), "\" ", problem, "; the file is left as it is"));
    }
    [[noreturn]] void cannotCreate(std::string_view problem) const {
        throw ProfileError(str(kind_.what, " \"", utf8(file_), "\" cannot be created: ", problem));
    }

private:
    const fs::path& file_;
    const DbFileKind& kind_;
};

// An absolute UTF-8 name can never be taken for a "file:" address.
int openDb(const fs::path& file, int flags, Db& db) {
    // SQLite usually hands back a connection even when opening fails. Db takes it before the
    // result is looked at, so it gets closed and can still give the error text.
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(utf8(fs::absolute(file)).c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (raw) sqlite3_extended_result_codes(raw, 1);
    return rc;
}

// Returns the error text on failure and nothing on success, so a true result means the statement
// failed.
std::optional<std::string> run(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return std::nullopt;
    return dbErrorText(db);
}

// Gives the first column of the first row. No value means the statement could not be prepared or
// gave no row; an SQL NULL comes back as an empty text.
std::optional<std::string> queryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    return std::string(text ? text : "");
}

// A new name in a folder survives a power loss only once the folder itself is synced. This is best
// effort: a failure here is not reported.
void syncFolder(const fs::path& folder) {
#ifndef _WIN32
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)folder;
#endif
}

// The raw header first, so a file that is not ours never reaches SQLite.
void checkHeader(const fs::path& file, const DbFileKind& kind, const Refuser& refuse) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec) refuse.reject(str("cannot be examined (", ec.message(), ")"));
    // Tested before opening, because reading a pipe could block and a folder has no bytes to give.
    if (!fs::is_regular_file(status)) refuse.reject("is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) refuse.reject(str("cannot be read (", std::strerror(errno), ")"));
    std::array<unsigned char, kHeaderSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.bad()) refuse.reject(str("cannot be read (", std::strerror(errno), ")"));
    auto got = in.gcount();
    if (got == 0) refuse.reject("is empty");
    if (static_cast<std::size_t>(got) < kHeaderSize) refuse.reject("is too short (damaged?)");
    // The 15 characters and the closing zero byte make up the 16 compared.
    if (std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        refuse.reject("is not an SQLite database (damaged or foreign)");
    // The header stores the id with its highest byte first: bytes 0, 0, 1, 2 give 258 on any
    // machine.
    std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                       (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    if (id != kind.applicationId) refuse.reject("is a database of another program or kind");
}

// False when an interrupted write waits to be rolled back, which only a writer may do.
bool checkContents(sqlite3* db, const DbFileKind& kind, const Refuser& refuse) {
    auto verdict = queryText(db, "PRAGMA quick_check(1)");
    if (!verdict) {
        if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) return false;
        refuse.reject(str("is damaged (", dbErrorText(db), ")"));
    }
    if (*verdict != "ok") refuse.reject(str("is damaged (", *verdict, ")"));
    // SQLite leaves user_version at 0 until someone sets it, so 0 marks a file whose layout was
    // never finished. With formatVersion 2, a file of version 3 is refused, while one of version 1
    // goes on to the table checks.
    int version = std::stoi(queryText(db, "PRAGMA user_version").value_or("0"));
    if (version > kind.formatVersion)
        refuse.reject(str("was written by a newer version of the game (format ", version,
                          ", this one reads ", kind.formatVersion, ")"));
    if (version < 1) refuse.reject("has no format version (damaged?)");
    for (const std::string& check : kind.tableChecks)
        if (run(db, check)) refuse.reject(str("lacks a table of its format (damaged?)"));
    return true;
}

void createSchema(sqlite3* db, const DbFileKind& kind, const Refuser& refuse) {
    // One transaction, so the tables and both header marks appear together or not at all. The
    // schema text needs no closing semicolon of its own.
    if (auto failed = run(
            db, str("BEGIN;PRAGMA application_id = ", kind.applicationId,
                    ";PRAGMA user_version = ", kind.formatVersion, ";", kind.schema, ";COMMIT;")))
        refuse.cannotCreate(*failed);
}

// Made complete under a temporary name, then linked into place: the file's own name only ever
// holds a finished file, and linking never replaces one that appeared meanwhile.
void createFile(const fs::path& file, const DbFileKind& kind, const Refuser& refuse) {
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) refuse.cannotCreate(str("its folder cannot be made (", ec.message(), ")"));
    }
    std::random_device random;
    // The temporary file lies in the same folder because neither a hard link nor a rename can
    // cross file systems. The random suffix keeps two copies of the game starting together from
    // writing to one file.
    fs::path temporary = file;
    temporary += str(".new-", std::hex, random());
    try {
        Db db;
        if (openDb(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK)
            refuse.cannotCreate(dbErrorText(db.get()));
        createSchema(db.get(), kind, refuse);
        // WAL mode is recorded in the file and stays for later connections, while synchronous
        // holds for this connection only.
        if (auto failed = run(db.get(), "PRAGMA synchronous = FULL; PRAGMA journal_mode = WAL"))
            refuse.cannotCreate(*failed);
        // Closing the last connection folds the log into the main file, which must happen before
        // the link, as only that one file is put in place. Db lets go afterwards so that its
        // deleter does not close the connection a second time.
        if (sqlite3_close(db.get()) != SQLITE_OK) refuse.cannotCreate("closing failed");
        (void)db.release();
    } catch (...) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            fs::path part = temporary;
            part += suffix;
            fs::remove(part, ec);
        }
        throw;
    }
    // Looked at again just before linking: if another copy has put its file there by now, the logs
    // beside it are in use and must stay.
    if (!fs::exists(fs::symlink_status(file, ec))) {
        // A log left beside a file that is gone would be replayed into the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            fs::path stale = file;
            stale += suffix;
            fs::remove(stale, ec);
        }
    }
    fs::create_hard_link(temporary, file, ec);
    // For file systems without hard links. If the link failed because the name was taken, that
    // file is kept and openDbFile goes on to check it.
    if (ec && !fs::exists(fs::symlink_status(file))) fs::rename(temporary, file, ec);
    std::error_code ignored;
    // Uses its own error code, since the test below still needs the one from the link or rename.
    // After a link this drops the second name; after a rename there is nothing left to remove.
    fs::remove(temporary, ignored);
    syncFolder(folder);
    if (ec && !fs::exists(fs::symlink_status(file)))
        refuse.cannotCreate(str("it cannot be put in place (", ec.message(), ")"));
}

// Even a read-only look at a WAL file makes "-wal" and "-shm" files; a refused file is left as
// it was found, so the ones the look made go again.
class LookTraces {
public:
    // Must be built before the first connection: it notes which side files are absent, and undo()
    // touches only those.
    explicit LookTraces(const fs::path& file) {
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = file;
            side += suffix;
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(side, ec))) made_.push_back(side);
        }
    }
    void undo() const {
        for (const fs::path& side : made_) {
            std::error_code ec;
            // A log with bytes in it may hold commits of another process, so only an empty one is
            // removed. For a missing log file_size reports an error and a non-zero size, which
            // skips it too.
            if (side.native().ends_with("-wal") && fs::file_size(side, ec) != 0) continue;
            fs::remove(side, ec);
        }
    }

private:
    std::vector<fs::path> made_;
};

Db openHealthy(const fs::path& file, const DbFileKind& kind, const Refuser& refuse) {
    bool checked = false;
    {
        Db look;  // read-only: SQLite writes nothing to the main file opened this way
        if (openDb(file, SQLITE_OPEN_READONLY, look) != SQLITE_OK)
            refuse.reject(str("cannot be opened (", dbErrorText(look.get()), ")"));
        checked = checkContents(look.get(), kind, refuse);
    }
    Db db;
    if (openDb(file, SQLITE_OPEN_READWRITE, db) != SQLITE_OK)
        refuse.reject(str("cannot be opened (", dbErrorText(db.get()), ")"));
    // SQLite quietly falls back to read-only when a file is write-protected, so a successful open
    // does not prove that it can be written.
    if (sqlite3_db_readonly(db.get(), "main") == 1) refuse.reject("cannot be written");
    // The read-only look could not get past an interrupted write. This connection may roll it
    // back, so the contents are checked here instead.
    if (!checked) checkContents(db.get(), kind, refuse);
    // WAL with FULL syncs the log before each commit returns (a killed process and power loss
    // both keep it); without WAL support, EXTRA also syncs the folder after the journal goes.
    auto mode = queryText(db.get(), "PRAGMA journal_mode = WAL").value_or("");
    const char* sync = mode == "wal" ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = EXTRA";
    if (auto failed = run(db.get(), sync)) refuse.reject(str("cannot be set up (", *failed, ")"));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

}  // namespace

std::string dbErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

sqlite3* openDbFile(const fs::path& file, const DbFileKind& kind) {
    Refuser refuse(file, kind);
    std::error_code ec;
    // The link itself is examined, not its target: a dangling link counts as present, so nothing
    // is created over it and checkHeader refuses it.
    if (!fs::exists(fs::symlink_status(file, ec))) createFile(file, kind, refuse);
    checkHeader(file, kind, refuse);
    LookTraces traces(file);
    try {
        return openHealthy(file, kind, refuse).release();
    } catch (...) {
        traces.undo();  // every connection to the file is closed by now
        throw;
    }
}

sqlite3* openMemoryDb(const DbFileKind& kind) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw ProfileError(str("In-memory ", kind.what, " cannot be made: ", dbErrorText(raw)));
    // A named variable, because Refuser refers to the path; it only appears in messages.
    fs::path none = "in memory";
    createSchema(db.get(), kind, Refuser(none, kind));
    return db.release();
}

// Also false when the file system layer cannot answer, so true is the only firm result.
bool dbFileHasMoved(sqlite3* db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

}  // namespace engine

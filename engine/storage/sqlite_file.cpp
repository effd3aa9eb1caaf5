#include "engine/storage/sqlite_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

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

// Messages start with the label: "Settings store".
std::string capitalised(std::string_view label) {
    std::string text(label);
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string named(const fs::path& file, std::string_view label) {
    return str(capitalised(label), " \"", utf8(file), '"');
}

// How a refused or unmade file is reported.
class Refuser {
public:
    Refuser(const fs::path& file, const SqliteFileKind& kind) : file_(file), kind_(kind) {}
    [[noreturn]] void reject(std::string_view problem) const {
        throw StoreError(
            str(named(file_, kind_.label), ' ', problem, "; the file is left as it is"));
    }
    [[noreturn]] void cannotCreate(std::string_view problem) const {
        throw StoreError(str(named(file_, kind_.label), " cannot be created: ", problem));
    }
    const SqliteFileKind& kind() const { return kind_; }

private:
    const fs::path& file_;
    const SqliteFileKind& kind_;
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

std::string errorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// SQLite takes UTF-8 names; an absolute one can never be taken for a "file:" address.
int openDb(const fs::path& file, int flags, Db& db) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(utf8(fs::absolute(file)).c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (raw) sqlite3_extended_result_codes(raw, 1);
    return rc;
}

Db openMemory(const SqliteFileKind& kind) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw StoreError(str("In-memory ", kind.label, " cannot be made: ", errorText(raw)));
    return db;
}

// Runs statements that need no parameters; the error text on failure.
std::optional<std::string> run(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return std::nullopt;
    return errorText(db);
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The first column of every row, or none when the query fails.
std::optional<std::vector<std::string>> queryTexts(sqlite3* db, const char* sql,
                                                   std::string_view parameter = {}) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    Statement statement(raw);
    if (sqlite3_bind_parameter_count(raw) > 0 &&
        sqlite3_bind_text64(raw, 1, parameter.data() ? parameter.data() : "", parameter.size(),
                            SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        return std::nullopt;
    std::vector<std::string> texts;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        texts.emplace_back(text ? text : "");
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return texts;
}

// First column of the first row, or none when the query fails or has no rows.
std::optional<std::string> queryText(sqlite3* db, const char* sql) {
    auto texts = queryTexts(db, sql);
    if (!texts || texts->empty()) return std::nullopt;
    return texts->front();
}

// Makes a new entry in a folder survive power loss (SQLite syncs the file, not its folder).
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

void createSchema(sqlite3* db, const SqliteFileKind& kind, const Refuser& refuse) {
    if (auto failed = run(
            db, str("BEGIN;PRAGMA application_id = ", kind.applicationId,
                    ";PRAGMA user_version = ", kind.formatVersion, ";", kind.schema, ";COMMIT;")))
        refuse.cannotCreate(*failed);
}

struct Table {
    std::string name;
    std::vector<std::string> columns;
};

// SQLite's own tables (sqlite_sequence, sqlite_stat1) are no part of a layout.
constexpr const char* kTableNames =
    "SELECT name FROM sqlite_schema WHERE type = 'table' AND substr(name, 1, 7) != 'sqlite_'";
constexpr const char* kColumnNames = "SELECT name FROM pragma_table_info(?1)";

// The tables the kind's schema makes, with their columns, as a scratch database shows them.
std::vector<Table> tablesOf(const SqliteFileKind& kind) {
    Db db = openMemory(kind);
    fs::path none = "in memory";
    createSchema(db.get(), kind, Refuser(none, kind));
    auto unreadable = [&] {
        return StoreError(str("In-memory ", kind.label, " cannot be read: ", errorText(db.get())));
    };
    auto names = queryTexts(db.get(), kTableNames);
    if (!names) throw unreadable();
    std::vector<Table> tables;
    for (std::string& name : *names) {
        auto columns = queryTexts(db.get(), kColumnNames, name);
        if (!columns) throw unreadable();
        tables.push_back({std::move(name), std::move(*columns)});
    }
    return tables;
}

// Looks at the raw header first, so a file that is not ours never reaches SQLite at all.
void checkHeader(const fs::path& file, const Refuser& refuse) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec) refuse.reject(str("cannot be examined (", ec.message(), ")"));
    if (!fs::is_regular_file(status)) refuse.reject("is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) refuse.reject(str("cannot be read (", std::strerror(errno), ")"));
    std::array<unsigned char, kHeaderSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.bad()) refuse.reject(str("cannot be read (", std::strerror(errno), ")"));
    auto got = in.gcount();
    std::string_view label = refuse.kind().label;
    if (got == 0) refuse.reject("is empty");
    if (static_cast<std::size_t>(got) < kHeaderSize)
        refuse.reject(str("is too short to be a ", label, " (damaged?)"));
    if (std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        refuse.reject(str("is not a ", label, " (not an SQLite database)"));
    std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                       (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    if (id != refuse.kind().applicationId)
        refuse.reject(str("is an SQLite database of another program or kind, not a ", label));
}

// False when the check could not run because an interrupted write waits to be rolled back
// (only a writable connection may do that).
bool checkContents(sqlite3* db, const std::vector<Table>& tables, const Refuser& refuse) {
    // quick_check reads every page: cheap for a file of a few pages, and it keeps a damaged
    // file from being written to.
    auto verdict = queryText(db, "PRAGMA quick_check(1)");
    if (!verdict) {
        if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) return false;
        refuse.reject(str("is damaged (", errorText(db), ")"));
    }
    if (*verdict != "ok") refuse.reject(str("is damaged (", *verdict, ")"));
    const int ours = refuse.kind().formatVersion;
    int version = std::stoi(queryText(db, "PRAGMA user_version").value_or("0"));
    if (version > ours)
        refuse.reject(str("was written by a newer version of the game (format ", version,
                          ", this one reads ", ours, ")"));
    if (version < 1) refuse.reject("has no format version (damaged?)");
    for (const Table& table : tables) {
        // A query that fails here finds no table either.
        auto columns =
            queryTexts(db, kColumnNames, table.name).value_or(std::vector<std::string>{});
        if (columns.empty()) refuse.reject(str("has no ", table.name, " table (damaged?)"));
        for (const std::string& column : table.columns)
            if (std::find(columns.begin(), columns.end(), column) == columns.end())
                refuse.reject(
                    str("has no ", column, " column in its ", table.name, " table (damaged?)"));
    }
    return true;
}

// A new file is made complete under a temporary name and then linked into place: the file's
// own name only ever holds a finished file, and linking never replaces a file that appeared
// meanwhile (that one is then checked like any other).
void createFile(const fs::path& file, const Refuser& refuse) {
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) refuse.cannotCreate(str("its folder cannot be made (", ec.message(), ")"));
    }
    std::random_device random;
    fs::path temporary = file;
    temporary += str(".new-", std::hex, random());
    try {
        Db db;
        if (openDb(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK)
            refuse.cannotCreate(errorText(db.get()));
        createSchema(db.get(), refuse.kind(), refuse);
        // WAL is a lasting property of the file; closing folds the log into the main file.
        if (auto failed = run(db.get(), "PRAGMA synchronous = FULL; PRAGMA journal_mode = WAL"))
            refuse.cannotCreate(*failed);
        if (sqlite3_close(db.get()) != SQLITE_OK) refuse.cannotCreate("closing failed");
        (void)db.release();
    } catch (...) {
        // A half-made file (a full disk fails once the file exists) must not pile up.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            fs::path part = temporary;
            part += suffix;
            fs::remove(part, ec);
        }
        throw;
    }
    if (!fs::exists(fs::symlink_status(file, ec))) {
        // A log left beside a file that is gone would be replayed into the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            fs::path stale = file;
            stale += suffix;
            fs::remove(stale, ec);
        }
    }
    fs::create_hard_link(temporary, file, ec);
    if (ec && !fs::exists(fs::symlink_status(file))) {
        fs::rename(temporary, file, ec);  // filesystems without hard links
    }
    std::error_code ignored;
    fs::remove(temporary, ignored);
    syncFolder(folder);
    if (ec && !fs::exists(fs::symlink_status(file)))
        refuse.cannotCreate(str("it cannot be put in place (", ec.message(), ")"));
}

// Even a read-only look at a WAL file makes its "-wal" and "-shm" files. A refused file is left
// as it was found, so the ones the look made go again (a "-wal" that only readers saw is empty).
class LookTraces {
public:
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
            if (side.native().ends_with("-wal") && fs::file_size(side, ec) != 0) continue;
            fs::remove(side, ec);
        }
    }

private:
    std::vector<fs::path> made_;
};

Db openHealthy(const fs::path& file, const std::vector<Table>& tables, const Refuser& refuse) {
    bool checked = false;
    {
        // A read-only look first: SQLite writes nothing to the main file opened this way.
        Db look;
        if (openDb(file, SQLITE_OPEN_READONLY, look) != SQLITE_OK)
            refuse.reject(str("cannot be opened (", errorText(look.get()), ")"));
        checked = checkContents(look.get(), tables, refuse);
    }
    Db db;
    // No SQLITE_OPEN_CREATE: a file that vanished since the check is not made anew here.
    if (openDb(file, SQLITE_OPEN_READWRITE, db) != SQLITE_OK)
        refuse.reject(str("cannot be opened (", errorText(db.get()), ")"));
    if (sqlite3_db_readonly(db.get(), "main") == 1) refuse.reject("cannot be written");
    if (!checked) checkContents(db.get(), tables, refuse);

    // Durability: in WAL mode each commit appends to the log and FULL syncs the log before the
    // write returns, so it survives both a killed process and power loss (NORMAL would lose the
    // last commits on power loss). WAL also means one sync per write instead of three, and the
    // main file is only rewritten by checkpoints, which survive interruption. A file system
    // without WAL support keeps a rollback journal: EXTRA also syncs the folder after the
    // journal is deleted, which is what makes that commit durable.
    auto mode = queryText(db.get(), "PRAGMA journal_mode = WAL").value_or("");
    const char* sync = mode == "wal" ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = EXTRA";
    if (auto failed = run(db.get(), sync)) refuse.reject(str("cannot be set up (", *failed, ")"));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

}  // namespace

void SqliteFile::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteFile::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteFile::SqliteFile(sqlite3* db, fs::path file, bool persistent, const SqliteFileKind& kind,
                       std::span<const char* const> statements)
    : db_(db), label_(kind.label), file_(std::move(file)), persistent_(persistent) {
    for (const char* sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK)
            throw StoreError(
                str(capitalised(label_), ": cannot prepare \"", sql, "\": ", errorText(db)));
        statements_.emplace_back(statement);
    }
}

SqliteFile::~SqliteFile() = default;

SqliteFile SqliteFile::open(const fs::path& file, const SqliteFileKind& kind,
                            std::span<const char* const> statements) {
    Refuser refuse(file, kind);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) createFile(file, refuse);
    auto tables = tablesOf(kind);
    checkHeader(file, refuse);
    LookTraces traces(file);
    Db db;
    try {
        db = openHealthy(file, tables, refuse);
    } catch (...) {
        traces.undo();  // every connection to the file is closed by now
        throw;
    }
    return SqliteFile(db.release(), file, true, kind, statements);
}

SqliteFile SqliteFile::openOrInMemory(const fs::path& file, const SqliteFileKind& kind,
                                      std::span<const char* const> statements,
                                      std::string_view inMemoryWarning) {
    try {
        return open(file, kind, statements);
    } catch (const StoreError& e) {
        log::error(e.what());
    } catch (const std::exception& e) {
        log::error(str(named(file, kind.label), " cannot be opened: ", e.what()));
    }
    log::warning(inMemoryWarning);
    SqliteFile memory = inMemory(kind, statements);
    memory.file_ = file;
    return memory;
}

SqliteFile SqliteFile::inMemory(const SqliteFileKind& kind,
                                std::span<const char* const> statements) {
    Db db = openMemory(kind);
    fs::path none = "in memory";
    createSchema(db.get(), kind, Refuser(none, kind));
    return SqliteFile(db.release(), {}, false, kind, statements);
}

std::string SqliteFile::where() const {
    return persistent_ ? named(file_, label_) : str("In-memory ", label_);
}

void SqliteFile::fail(std::string_view action) const {
    throw StoreError(str(where(), ": ", action, " failed (", errorText(db_.get()), ")"));
}

void SqliteFile::checkpoint() {
    if (!persistent_) return;
    if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                  nullptr) != SQLITE_OK)
        fail("writing the log into the file");
}

SqliteFile::Use SqliteFile::use(std::size_t which, std::string action) const {
    return Use(*this, statements_.at(which).get(), std::move(action));
}

SqliteFile::Use::Use(const SqliteFile& file, sqlite3_stmt* statement, std::string action)
    : file_(file), statement_(statement), action_(std::move(action)) {}

SqliteFile::Use::~Use() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

SqliteFile::Use& SqliteFile::Use::text(std::string_view value) {
    // An empty view may have no data pointer, which SQLite would take as NULL.
    if (sqlite3_bind_text64(statement_, next_++, value.data() ? value.data() : "", value.size(),
                            SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        fail();
    return *this;
}

SqliteFile::Use& SqliteFile::Use::number(long long value) {
    if (sqlite3_bind_int64(statement_, next_++, sqlite3_int64{value}) != SQLITE_OK) fail();
    return *this;
}

bool SqliteFile::Use::row() {
    int rc = sqlite3_step(statement_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail();
    return rc == SQLITE_ROW;
}

int SqliteFile::Use::write() {
    // Each statement is its own transaction: committed (and synced) when step returns.
    if (sqlite3_step(statement_) != SQLITE_DONE) fail();
    int changed = sqlite3_changes(file_.db_.get());
    if (!file_.persistent_) return changed;
    // Writes to a file removed while open would succeed into nowhere: say so instead.
    int moved = 0;
    if (sqlite3_file_control(file_.db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) ==
            SQLITE_OK &&
        moved)
        throw StoreError(str(file_.where(), ": ", action_,
                             " was not kept: the file was removed or moved while the game ran"));
    return changed;
}

std::string SqliteFile::Use::textAt(int column) const {
    // As a blob: a text with a zero byte in it comes back whole.
    auto text = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    return text ? std::string(text, size) : std::string();
}

long long SqliteFile::Use::numberAt(int column) const {
    return sqlite3_column_int64(statement_, column);
}

}  // namespace engine

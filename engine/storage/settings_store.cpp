#include "engine/storage/settings_store.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

// Kept in the file header at offset 68, so a file is known as ours before SQLite reads it.
constexpr std::uint32_t kApplicationId = 0x52526E53;
// PRAGMA user_version: the layout of the settings table.
constexpr int kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 100;
constexpr int kBusyTimeoutMs = 2000;  // a second game instance waits instead of failing

std::string utf8(const fs::path& path) {
    auto text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::string name(const fs::path& file) { return str('"', utf8(file), '"'); }

[[noreturn]] void rejectFile(const fs::path& file, std::string_view problem) {
    throw StoreError(str("Settings store ", name(file), ' ', problem,
                         "; the file is left as it is"));
}

[[noreturn]] void failToCreate(const fs::path& file, std::string_view problem) {
    throw StoreError(str("Settings store ", name(file), " cannot be created: ", problem));
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// SQLite takes UTF-8 names; an absolute one can never be taken for a "file:" address.
int openDb(const fs::path& file, int flags, Db& db) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(utf8(fs::absolute(file)).c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (raw) sqlite3_extended_result_codes(raw, 1);
    return rc;
}

std::string errorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Runs statements that need no parameters; the error text on failure.
std::optional<std::string> run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return std::nullopt;
    return errorText(db);
}

// First column of the first row, or none when the query fails.
std::optional<std::string> queryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    Statement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    return std::string(text ? text : "");
}

bool rollbackPending(sqlite3* db) {
    return sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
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

// Looks at the raw header first, so a file that is not ours never reaches SQLite at all.
void checkHeader(const fs::path& file) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec) rejectFile(file, str("cannot be examined (", ec.message(), ")"));
    if (!fs::is_regular_file(status)) rejectFile(file, "is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) rejectFile(file, str("cannot be read (", std::strerror(errno), ")"));
    std::array<unsigned char, kHeaderSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.bad()) rejectFile(file, str("cannot be read (", std::strerror(errno), ")"));
    auto got = in.gcount();
    if (got == 0) rejectFile(file, "is empty");
    if (static_cast<std::size_t>(got) < kHeaderSize)
        rejectFile(file, "is too short to be a settings store (damaged?)");
    if (std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        rejectFile(file, "is not a settings store (not an SQLite database)");
    std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                       (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    if (id != kApplicationId)
        rejectFile(file, "is an SQLite database of another program, not a settings store");
}

// False when the check could not run because an interrupted write waits to be rolled back
// (only a writable connection may do that).
bool checkContents(sqlite3* db, const fs::path& file) {
    // quick_check reads every page: cheap for a file of a few pages, and it keeps a damaged
    // file from being written to.
    auto verdict = queryText(db, "PRAGMA quick_check(1)");
    if (!verdict) {
        if (rollbackPending(db)) return false;
        rejectFile(file, str("is damaged (", errorText(db), ")"));
    }
    if (*verdict != "ok") rejectFile(file, str("is damaged (", *verdict, ")"));
    int version = std::stoi(queryText(db, "PRAGMA user_version").value_or("0"));
    if (version > kFormatVersion)
        rejectFile(file, str("was written by a newer version of the game (format ", version,
                             ", this one reads ", kFormatVersion, ")"));
    if (version < 1) rejectFile(file, "has no settings format version (damaged?)");
    if (run(db, "SELECT key, value FROM settings LIMIT 0"))
        rejectFile(file, "has no settings table (damaged?)");
    return true;
}

void createSchema(sqlite3* db, const fs::path& file) {
    auto failed = run(db, str("BEGIN;"
                              "PRAGMA application_id = ", kApplicationId, ';',
                              "PRAGMA user_version = ", kFormatVersion, ';',
                              "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL,"
                              " value TEXT NOT NULL) WITHOUT ROWID;"
                              "COMMIT;")
                              .c_str());
    if (failed) failToCreate(file, *failed);
}

// A new store is made complete under a temporary name and then linked into place: the store's
// own name only ever holds a finished store, and linking never replaces a file that appeared
// meanwhile (that one is then checked like any other).
void createStore(const fs::path& file) {
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) failToCreate(file, str("its folder cannot be made (", ec.message(), ")"));
    }
    std::random_device random;
    fs::path temporary = file;
    temporary += str(".new-", std::hex, random());
    try {
        Db db;
        if (openDb(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK)
            failToCreate(file, errorText(db.get()));
        createSchema(db.get(), file);
        // WAL is a lasting property of the file; closing folds the log into the main file.
        if (auto failed = run(db.get(), "PRAGMA synchronous = FULL; PRAGMA journal_mode = WAL"))
            failToCreate(file, *failed);
        if (sqlite3_close(db.get()) != SQLITE_OK) failToCreate(file, "closing failed");
        (void)db.release();
    } catch (...) {
        // A half-made store (a full disk fails once the file exists) must not pile up.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            fs::path part = temporary;
            part += suffix;
            fs::remove(part, ec);
        }
        throw;
    }
    if (!fs::exists(fs::symlink_status(file, ec))) {
        // A log left beside a store that is gone would be replayed into the new file.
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
        failToCreate(file, str("it cannot be put in place (", ec.message(), ")"));
}

// Even a read-only look at a WAL store makes its "-wal" and "-shm" files. A refused file is left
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

Db openHealthy(const fs::path& file) {
    bool checked = false;
    {
        // A read-only look first: SQLite writes nothing to the main file opened this way.
        Db look;
        if (openDb(file, SQLITE_OPEN_READONLY, look) != SQLITE_OK)
            rejectFile(file, str("cannot be opened (", errorText(look.get()), ")"));
        checked = checkContents(look.get(), file);
    }
    Db db;
    // No SQLITE_OPEN_CREATE: a file that vanished since the check is not made anew here.
    if (openDb(file, SQLITE_OPEN_READWRITE, db) != SQLITE_OK)
        rejectFile(file, str("cannot be opened (", errorText(db.get()), ")"));
    if (sqlite3_db_readonly(db.get(), "main") == 1) rejectFile(file, "cannot be written");
    if (!checked) checkContents(db.get(), file);

    // Durability: in WAL mode each commit appends to the log and FULL syncs the log before the
    // write returns, so it survives both a killed process and power loss (NORMAL would lose the
    // last commits on power loss). WAL also means one sync per write instead of three, and the
    // main file is only rewritten by checkpoints, which survive interruption. A file system
    // without WAL support keeps a rollback journal: EXTRA also syncs the folder after the
    // journal is deleted, which is what makes that commit durable.
    auto mode = queryText(db.get(), "PRAGMA journal_mode = WAL").value_or("");
    const char* sync = mode == "wal" ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = EXTRA";
    if (auto failed = run(db.get(), sync)) rejectFile(file, str("cannot be set up (", *failed, ")"));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

Db openChecked(const fs::path& file) {
    checkHeader(file);
    LookTraces traces(file);
    try {
        return openHealthy(file);
    } catch (...) {
        traces.undo();  // every connection to the file is closed by now
        throw;
    }
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        throw StoreError(str("Settings store: cannot prepare \"", sql, "\": ", errorText(db)));
    return statement;
}

// Leaves a cached statement ready for its next use, also when a step throws.
class Use {
public:
    explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
    ~Use() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // Parameters are always bound, never pasted into SQL text. An empty view may have no
    // data pointer, which SQLite would take as NULL.
    bool bind(int index, std::string_view text) {
        return sqlite3_bind_text64(statement_, index, text.data() ? text.data() : "", text.size(),
                                   SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
    }

private:
    sqlite3_stmt* statement_;
};

std::string keyAction(std::string_view verb, std::string_view key) {
    return str(verb, " \"", key, '"');
}

}  // namespace

SettingsStore::SettingsStore(sqlite3* db, fs::path file, bool persistent)
    : db_(db), file_(std::move(file)), persistent_(persistent) {
    try {
        select_ = prepare(db_, "SELECT value FROM settings WHERE key = ?1");
        upsert_ = prepare(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
        erase_ = prepare(db_, "DELETE FROM settings WHERE key = ?1");
        eraseAll_ = prepare(db_, "DELETE FROM settings");
    } catch (...) {
        close();
        throw;
    }
}

SettingsStore::~SettingsStore() { close(); }

void SettingsStore::close() {
    for (sqlite3_stmt* s : {select_, upsert_, erase_, eraseAll_}) sqlite3_finalize(s);
    select_ = upsert_ = erase_ = eraseAll_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& file) {
    try {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec))) createStore(file);
        Db db = openChecked(file);
        return std::unique_ptr<SettingsStore>(new SettingsStore(db.release(), file, true));
    } catch (const StoreError& e) {
        log::error(e.what());
    } catch (const std::exception& e) {
        log::error(str("Settings store ", name(file), " cannot be opened: ", e.what()));
    }
    log::warning("Settings are kept in memory only: progress will not be kept this session");
    auto store = inMemory();
    store->file_ = file;
    return store;
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw StoreError(str("In-memory settings store cannot be made: ", errorText(raw)));
    createSchema(db.get(), "in memory");
    return std::unique_ptr<SettingsStore>(new SettingsStore(db.release(), {}, false));
}

std::string SettingsStore::where() const {
    return persistent_ ? str("Settings store ", name(file_)) : "In-memory settings store";
}

void SettingsStore::fail(std::string_view action) const {
    throw StoreError(str(where(), ": ", action, " failed (", errorText(db_), ")"));
}

bool SettingsStore::hasKey(std::string_view key) const {
    Use use(select_);
    if (!use.bind(1, key)) fail(keyAction("reading", key));
    int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(keyAction("reading", key));
    return rc == SQLITE_ROW;
}

std::optional<std::string> SettingsStore::getText(std::string_view key) const {
    Use use(select_);
    if (!use.bind(1, key)) fail(keyAction("reading", key));
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(keyAction("reading", key));
    auto text = static_cast<const char*>(sqlite3_column_blob(select_, 0));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(select_, 0));
    return text ? std::string(text, size) : std::string();
}

void SettingsStore::setText(std::string_view key, std::string_view value) {
    Use use(upsert_);
    if (!use.bind(1, key) || !use.bind(2, value)) fail(keyAction("saving", key));
    commit(upsert_, keyAction("saving", key));
}

void SettingsStore::deleteKey(std::string_view key) {
    Use use(erase_);
    if (!use.bind(1, key)) fail(keyAction("deleting", key));
    commit(erase_, keyAction("deleting", key));
}

void SettingsStore::deleteAll() {
    Use use(eraseAll_);
    commit(eraseAll_, "deleting all settings");
}

void SettingsStore::commit(sqlite3_stmt* statement, std::string_view action) {
    // Each statement is its own transaction: committed (and synced) when step returns.
    if (sqlite3_step(statement) != SQLITE_DONE) fail(action);
    if (!persistent_) return;
    // Writes to a file removed while open would succeed into nowhere: say so instead.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        throw StoreError(str(where(), ": ", action,
                             " was not kept: the file was removed or moved while the game ran"));
}

}  // namespace engine

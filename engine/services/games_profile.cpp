#include "engine/services/games_profile.h"

#include <sqlite3.h>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

const DbFileKind& profileKind() {
    static const DbFileKind kind{
        "Games profile",
        0x52526750,  // "RRgP": never a settings store or another program's database
        1,
        "CREATE TABLE state (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE achievements (id TEXT PRIMARY KEY NOT NULL,"
        " unlocked_at INTEGER NOT NULL);"
        "CREATE TABLE events (id TEXT PRIMARY KEY NOT NULL, total INTEGER NOT NULL)"
        " WITHOUT ROWID;"
        "CREATE TABLE scores (board TEXT NOT NULL, player TEXT NOT NULL,"
        " score INTEGER NOT NULL, posted_at INTEGER NOT NULL, PRIMARY KEY (board, player))"
        " WITHOUT ROWID",
        {"SELECT key, value FROM state LIMIT 0", "SELECT id, unlocked_at FROM achievements LIMIT 0",
         "SELECT id, total FROM events LIMIT 0",
         "SELECT board, player, score, posted_at FROM scores LIMIT 0"}};
    return kind;
}

// The statements, prepared once; parameters are always bound, never pasted into the SQL.
enum Query {
    kGetValue,
    kSetValue,
    kDeleteValue,
    kUnlock,
    kUnlocked,
    kAddToEvent,
    kEventTotal,
    kPostScore,
    kEntries,
    kBest,
    kQueryCount
};

constexpr const char* kSql[kQueryCount] = {
    "SELECT value FROM state WHERE key = ?1",
    "INSERT OR REPLACE INTO state (key, value) VALUES (?1, ?2)",
    "DELETE FROM state WHERE key = ?1",
    "INSERT OR IGNORE INTO achievements (id, unlocked_at) VALUES (?1, ?2)",
    "SELECT id, unlocked_at FROM achievements ORDER BY unlocked_at, rowid",
    "INSERT INTO events (id, total) VALUES (?1, ?2)"
    " ON CONFLICT (id) DO UPDATE SET total = total + excluded.total",
    "SELECT total FROM events WHERE id = ?1",
    "INSERT INTO scores (board, player, score, posted_at) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (board, player) DO UPDATE SET score = excluded.score,"
    " posted_at = excluded.posted_at WHERE excluded.score > scores.score",
    "SELECT player, score, posted_at FROM scores WHERE board = ?1"
    " ORDER BY score DESC, posted_at, player",
    "SELECT player, score, posted_at FROM scores WHERE board = ?1 AND player = ?2",
};

// Leaves a cached statement ready for its next use, also when a step throws.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    // An empty view may have no data pointer, which SQLite would take as NULL.
    bool text(int index, std::string_view value) {
        return sqlite3_bind_text64(s_, index, value.data() ? value.data() : "", value.size(),
                                   SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
    }
    bool number(int index, long long value) {
        return sqlite3_bind_int64(s_, index, sqlite3_int64{value}) == SQLITE_OK;
    }

private:
    sqlite3_stmt* s_;
};

std::string columnText(sqlite3_stmt* s, int column) {
    auto text = static_cast<const char*>(sqlite3_column_blob(s, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, column));
    return text ? std::string(text, size) : std::string();
}

}  // namespace

GamesProfile::GamesProfile(sqlite3* db, fs::path file, bool persistent)
    : db_(db), file_(std::move(file)), persistent_(persistent) {
    for (const char* sql : kSql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            std::string error = dbErrorText(db_);
            close();
            throw ProfileError(str("Games profile: cannot prepare \"", sql, "\": ", error));
        }
        statements_.push_back(s);
    }
}

GamesProfile::~GamesProfile() {
    close();
}

void GamesProfile::close() {
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    statements_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::unique_ptr<GamesProfile> GamesProfile::open(const fs::path& file) {
    try {
        sqlite3* db = openDbFile(file, profileKind());
        return std::unique_ptr<GamesProfile>(new GamesProfile(db, file, true));
    } catch (const ProfileError& e) {
        log::error(e.what());
    } catch (const std::exception& e) {
        log::error(str("Games profile \"", file.string(), "\" cannot be opened: ", e.what()));
    }
    log::warning(
        "The games profile is kept in memory only: achievements and best scores of this session "
        "will not be kept");
    auto profile = inMemory();
    profile->file_ = file;
    return profile;
}

std::unique_ptr<GamesProfile> GamesProfile::inMemory() {
    return std::unique_ptr<GamesProfile>(new GamesProfile(openMemoryDb(profileKind()), {}, false));
}

sqlite3_stmt* GamesProfile::statement(int which) const {
    return statements_[std::size_t(which)];
}

void GamesProfile::fail(std::string_view action) const {
    std::string where =
        persistent_ ? str("Games profile \"", file_.string(), '"') : "In-memory games profile";
    throw ProfileError(str(where, ": ", action, " failed (", dbErrorText(db_), ")"));
}

// One statement is one transaction, committed and synced when it is done.
void GamesProfile::step(sqlite3_stmt* s, std::string_view action) {
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(action);
    if (persistent_ && dbFileHasMoved(db_))
        throw ProfileError(str("Games profile \"", file_.string(), "\": ", action,
                               " was not kept: the file was removed or moved while the game ran"));
}

std::optional<std::string> GamesProfile::value(std::string_view key) const {
    sqlite3_stmt* s = statement(kGetValue);
    Use use(s);
    if (!use.text(1, key)) fail(str("reading \"", key, '"'));
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(str("reading \"", key, '"'));
    return columnText(s, 0);
}

void GamesProfile::setValue(std::string_view key, std::optional<std::string_view> value) {
    std::string action = str("saving \"", key, '"');
    sqlite3_stmt* s = statement(value ? kSetValue : kDeleteValue);
    Use use(s);
    if (!use.text(1, key) || (value && !use.text(2, *value))) fail(action);
    step(s, action);
}

bool GamesProfile::unlock(std::string_view id, std::int64_t time) {
    std::string action = str("unlocking \"", id, '"');
    sqlite3_stmt* s = statement(kUnlock);
    Use use(s);
    if (!use.text(1, id) || !use.number(2, time)) fail(action);
    step(s, action);
    return sqlite3_changes(db_) > 0;
}

std::vector<UnlockedAchievement> GamesProfile::unlocked() const {
    sqlite3_stmt* s = statement(kUnlocked);
    Use use(s);
    std::vector<UnlockedAchievement> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.push_back({columnText(s, 0), std::int64_t{sqlite3_column_int64(s, 1)}});
    if (rc != SQLITE_DONE) fail("reading the achievements");
    return out;
}

long long GamesProfile::addToEvent(std::string_view id, long long steps) {
    std::string action = str("counting the event \"", id, '"');
    sqlite3_stmt* s = statement(kAddToEvent);
    Use use(s);
    if (!use.text(1, id) || !use.number(2, steps)) fail(action);
    step(s, action);
    return eventTotal(id);
}

long long GamesProfile::eventTotal(std::string_view id) const {
    sqlite3_stmt* s = statement(kEventTotal);
    Use use(s);
    if (!use.text(1, id)) fail(str("reading the event \"", id, '"'));
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) fail(str("reading the event \"", id, '"'));
    return sqlite3_column_int64(s, 0);
}

bool GamesProfile::postScore(std::string_view board, std::string_view player, long long score,
                             std::int64_t time) {
    std::string action = str("posting a score to \"", board, '"');
    sqlite3_stmt* s = statement(kPostScore);
    Use use(s);
    if (!use.text(1, board) || !use.text(2, player) || !use.number(3, score) ||
        !use.number(4, time))
        fail(action);
    step(s, action);
    return sqlite3_changes(db_) > 0;
}

std::vector<LeaderboardEntry> GamesProfile::entries(std::string_view board) const {
    sqlite3_stmt* s = statement(kEntries);
    Use use(s);
    if (!use.text(1, board)) fail(str("reading the board \"", board, '"'));
    std::vector<LeaderboardEntry> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.push_back({columnText(s, 0), sqlite3_column_int64(s, 1),
                       std::int64_t{sqlite3_column_int64(s, 2)}});
    if (rc != SQLITE_DONE) fail(str("reading the board \"", board, '"'));
    return out;
}

std::optional<LeaderboardEntry> GamesProfile::best(std::string_view board,
                                                   std::string_view player) const {
    sqlite3_stmt* s = statement(kBest);
    Use use(s);
    if (!use.text(1, board) || !use.text(2, player)) fail(str("reading the board \"", board, '"'));
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(str("reading the board \"", board, '"'));
    return LeaderboardEntry{columnText(s, 0), sqlite3_column_int64(s, 1),
                            std::int64_t{sqlite3_column_int64(s, 2)}};
}

}  // namespace engine

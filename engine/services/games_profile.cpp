/*
 * Stores a player's progress in a SQLite database: key-value state, unlocked achievements, event
 * totals and best scores per board. Each method takes a prepared statement from db_ by its Query
 * number, binds values in parameter order, then either writes or steps through rows. Rules such as
 * keeping the first unlock and the highest score live in the SQL, and the methods read the outcome
 * from the count that write returns.
 */
#include "engine/services/games_profile.h"

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The achievements table keeps its rowid, unlike the others, because the unlocked list uses it to
// order unlocks with equal times. The (board, player) key allows one score per player on each
// board.
constexpr SqliteFileKind kProfileKind{
    "games profile",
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
};

// The statements, prepared once; parameters are always bound, never pasted into the SQL.
enum Query {
    // These values index kSql, so both lists must keep the same order, with kQueryCount last.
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

// The score upsert replaces a row only for a strictly higher score: with 500 stored, posting 400
// or another 500 changes nothing and the earlier time stays.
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

std::string quoted(std::string_view verb, std::string_view id) {
    return str(verb, " \"", id, '"');
}

}  // namespace

std::unique_ptr<GamesProfile> GamesProfile::open(const fs::path& file) {
    return std::unique_ptr<GamesProfile>(new GamesProfile(SqliteFile::openOrInMemory(
        file, kProfileKind, kSql,
        "The games profile is kept in memory only: achievements and best scores of this session "
        "will not be kept")));
}

// Uses the same tables and statements as the file version, so every method works alike on both.
std::unique_ptr<GamesProfile> GamesProfile::inMemory() {
    return std::unique_ptr<GamesProfile>(
        new GamesProfile(SqliteFile::inMemory(kProfileKind, kSql)));
}

std::optional<std::string> GamesProfile::value(std::string_view key) const {
    auto use = db_.use(kGetValue, quoted("reading", key));
    if (!use.text(key).row()) return std::nullopt;
    return use.textAt(0);
}

void GamesProfile::setValue(std::string_view key, std::optional<std::string_view> value) {
    // No value means the key is deleted, which a later read reports as none, whereas an empty text
    // is stored as a value. The delete statement has a single parameter, so the second bind below
    // depends on the same condition.
    auto use = db_.use(value ? kSetValue : kDeleteValue, quoted("saving", key));
    use.text(key);
    if (value) use.text(*value);
    use.write();
}

bool GamesProfile::unlock(std::string_view id, std::int64_t time) {
    auto use = db_.use(kUnlock, quoted("unlocking", id));
    // An achievement already unlocked is ignored by the insert, giving zero changed rows, false,
    // and the original time kept.
    return use.text(id).number(time).write() > 0;
}

std::vector<UnlockedAchievement> GamesProfile::unlocked() const {
    auto use = db_.use(kUnlocked, "reading the achievements");
    std::vector<UnlockedAchievement> out;
    while (use.row()) out.push_back({use.textAt(0), std::int64_t{use.numberAt(1)}});
    return out;
}

long long GamesProfile::addToEvent(std::string_view id, long long steps) {
    {
        // The inner scope ends this use before eventTotal starts its own. The first call creates
        // the row: adding 3 and then 2 returns 3 and then 5.
        auto use = db_.use(kAddToEvent, quoted("counting the event", id));
        use.text(id).number(steps).write();
    }
    return eventTotal(id);
}

long long GamesProfile::eventTotal(std::string_view id) const {
    auto use = db_.use(kEventTotal, quoted("reading the event", id));
    // An event never counted has no row and reads as 0.
    return use.text(id).row() ? use.numberAt(0) : 0;
}

bool GamesProfile::postScore(std::string_view board, std::string_view player, long long score,
                             std::int64_t time) {
    auto use = db_.use(kPostScore, quoted("posting a score to", board));
    // True for a player's first score on the board or an improved one, false when the stored score
    // stands.
    return use.text(board).text(player).number(score).number(time).write() > 0;
}

std::vector<LeaderboardEntry> GamesProfile::entries(std::string_view board) const {
    auto use = db_.use(kEntries, quoted("reading the board", board));
    use.text(board);
    std::vector<LeaderboardEntry> out;
    // Rows arrive already ranked: highest score first, ties going to the earlier post and then by
    // player. Columns count from 0, in the order of the SELECT.
    while (use.row())
        out.push_back({use.textAt(0), use.numberAt(1), std::int64_t{use.numberAt(2)}});
    return out;
}

std::optional<LeaderboardEntry> GamesProfile::best(std::string_view board,
                                                   std::string_view player) const {
    auto use = db_.use(kBest, quoted("reading the board", board));
    // None means the player has no score on this board, which differs from a score of 0.
    if (!use.text(board).text(player).row()) return std::nullopt;
    return LeaderboardEntry{use.textAt(0), use.numberAt(1), std::int64_t{use.numberAt(2)}};
}

}  // namespace engine

/*
 * Keeps players, runs, board standings and progress in one SQLite file, reached through a fixed
 * pool of connections opened at construction. A call leases a connection, opens a Transaction if
 * it writes in several statements, then prepares its Statements; leaving the scope undoes these in
 * reverse, so the connection goes back last. A run enters as queued through addRun, is claimed by
 * a worker until a deadline, and ends in verify or refuse. verify changes bests and board_scores
 * in one transaction, because ranks are worked out from both and come out wrong if the two
 * disagree.
 */
#include "server/store/sqlite_store.h"

#include <sqlite3.h>

#include <utility>

namespace server {
namespace {

// The schema, one step per version; a store is brought forward step by step in one
// transaction each, and remembers how far it got in PRAGMA user_version.
const char* const kMigrations[] = {
    // 1: players, the nonces they used, their runs, their best on each board, their progress.
    R"(CREATE TABLE players (key TEXT PRIMARY KEY, name TEXT NOT NULL, created INTEGER NOT NULL);
       CREATE TABLE nonces (player TEXT NOT NULL, nonce TEXT NOT NULL, at INTEGER NOT NULL,
                            PRIMARY KEY (player, nonce));
       CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL,
                          status TEXT NOT NULL, digest TEXT NOT NULL UNIQUE,
                          recording TEXT NOT NULL, claimed TEXT NOT NULL,
                          submitted INTEGER NOT NULL, board TEXT, reason TEXT, score INTEGER,
                          coins INTEGER, ended TEXT, claimed_by TEXT, claimed_until INTEGER);
       CREATE INDEX runs_queue ON runs (status, id);
       CREATE INDEX runs_by_player ON runs (player, submitted);
       CREATE TABLE bests (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
                           run INTEGER NOT NULL, seq INTEGER NOT NULL,
                           PRIMARY KEY (board, player));
       CREATE INDEX bests_order ON bests (board, score DESC, seq, player, run);
       CREATE INDEX bests_seq ON bests (seq);
       CREATE TABLE achievements (player TEXT NOT NULL, id TEXT NOT NULL,
                                  PRIMARY KEY (player, id));
       CREATE TABLE events (player TEXT NOT NULL, id TEXT NOT NULL, count INTEGER NOT NULL,
                            PRIMARY KEY (player, id));)",
    // 2: how many players stand at each score of a board. Scores are seconds survived, so a
    // board has a few thousand of them however many players it ranks: a rank is summed over
    // those rather than counted over every player ahead.
    R"(CREATE TABLE board_scores (board TEXT NOT NULL, score INTEGER NOT NULL,
                                  players INTEGER NOT NULL, PRIMARY KEY (board, score))
           WITHOUT ROWID;
       INSERT INTO board_scores SELECT board, score, COUNT(*) FROM bests GROUP BY board, score;)",
};

// Call this before anything else touches the connection: sqlite3_errmsg describes the latest call
// made on it. Being noreturn, it also lets step() end without a return value.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreUnavailable("the SQLite store: " + what + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

// Owns one prepared statement. Parameters count from 1 and columns from 0, as in SQLite itself.
// Column readers make sense only after a step() that returned true, except after a failed or
// finished one.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // A failed prepare leaves stmt_ null, so nothing leaks although the destructor does not
        // run when the constructor throws.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may go away
        // before the statement is stepped.
        check(sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    // Makes the statement ready for another round of binding and stepping. SQLite refuses to bind
    // to a statement that is still mid-run, and a plain reset keeps the old values, hence the
    // separate clearing.
    Statement& reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return *this;
    }
    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, sqlite3_sql(stmt_));
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) const {
        // The text is fetched before its byte count, since fetching may convert the value and
        // change its length. A NULL column reads as an empty string here; use maybeText where the
        // two must be told apart.
        const auto* p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               std::size_t(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    bool null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::optional<std::string> maybeText(int col) const {
        return null(col) ? std::nullopt : std::optional(text(col));
    }
    std::optional<int> maybeInt(int col) const {
        return null(col) ? std::nullopt : std::optional(int(integer(col)));
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, "binding a parameter");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A write transaction, rolled back unless committed. IMMEDIATE takes the write lock at once,
// so two writers never deadlock upgrading their read locks.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        // Calls sqlite3_exec directly and ignores the result: the throwing exec would end the
        // process if it failed inside a destructor, above all while another exception is on its
        // way up.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        exec(db_, "COMMIT");
        // Set only once COMMIT has succeeded, so a commit that throws still gets rolled back by
        // the destructor.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// The inverse of the status words the SQL here writes. Text other than the two finished states
// reads as Queued.
RunStatus statusOf(const std::string& s) {
    return s == "verified"  ? RunStatus::Verified
           : s == "refused" ? RunStatus::Refused
                            : RunStatus::Queued;
}

// readRun picks these up by position, so a column added or moved here must be matched there.
constexpr const char* kRunColumns =
    "id, player, status, digest, recording, claimed, board, reason, score, coins, ended";

RunRecord readRun(const Statement& s) {
    RunRecord r;
    r.id = s.integer(0);
    r.player = s.text(1);
    r.status = statusOf(s.text(2));
    r.digest = s.text(3);
    r.recording = s.text(4);
    r.claimed = s.text(5);
    r.board = s.maybeText(6);
    r.reason = s.maybeText(7);
    r.score = s.maybeInt(8);
    r.coins = s.maybeInt(9);
    r.ended = s.maybeText(10);
    return r;
}

// Works on a connection the caller already holds, so claimQueued can read the run back inside its
// own transaction instead of leasing a second connection.
std::optional<RunRecord> runById(sqlite3* db, std::int64_t id) {
    const std::string sql = std::string("SELECT ") + kRunColumns + " FROM runs WHERE id = ?";
    Statement s(db, sql.c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readRun(s);
}

// Entries in board order (score down, then the earlier verified first) with their ranks: the
// rank is 1 + the players strictly ahead, which in this order is the row's place.
constexpr const char* kEntryColumns =
    "b.player, p.name, b.score, b.run, b.seq, b.board FROM bests b JOIN players p ON "
    "p.key = b.player";

// Columns follow kEntryColumns. Column 4, the seq, is left out of the entry and serves only
// rankOf; the board stays empty, and bests() fills it in because its rows span several boards.
BoardEntry readEntry(const Statement& s, std::int64_t rank) {
    return BoardEntry{rank, s.text(0), s.text(1), int(s.integer(2)), s.integer(3), {}};
}

// Adds the players at higher scores, summed from board_scores, to those level on score but with a
// lower seq. With 2 players at 50 and 3 at 40, the last of the three at 40 has 2 above and 2 level
// ahead, so rank 1 + 2 + 2 = 5.
std::int64_t rankOf(sqlite3* db, const std::string& board, std::int64_t score, std::int64_t seq) {
    Statement above(db,
                    "SELECT COALESCE(SUM(players), 0) FROM board_scores WHERE board = ? AND "
                    "score > ?");
    // SUM over no rows is NULL, which the COALESCE in the query turns into 0 for a leading score.
    above.bind(1, board).bind(2, score);
    above.step();
    Statement level(db, "SELECT COUNT(*) FROM bests WHERE board = ? AND score = ? AND seq < ?");
    level.bind(1, board).bind(2, score).bind(3, seq);
    level.step();
    return 1 + above.integer(0) + level.integer(0);
}

// One more (or one fewer) player at `score` on `board`.
void countScore(sqlite3* db, const std::string& board, std::int64_t score, std::int64_t by) {
    Statement add(db,
                  "INSERT INTO board_scores (board, score, players) VALUES (?, ?, ?) ON CONFLICT "
                  "(board, score) DO UPDATE SET players = players + excluded.players");
    add.bind(1, board).bind(2, score).bind(3, by);
    add.step();
    // Drops a score nobody holds any more, so the table stays as short as the number of distinct
    // scores. Taking 1 from a count of 1 leaves 0, and the row goes.
    Statement empty(db, "DELETE FROM board_scores WHERE board = ? AND score = ? AND players <= 0");
    empty.bind(1, board).bind(2, score);
    empty.step();
}

}  // namespace

// A connection of the pool, given back when it goes.
class SqliteStore::Lease {
public:
    // Blocks in take() while the pool is empty. A thread that already holds a Lease must not take
    // another: with a pool of one it would wait for itself.
    explicit Lease(SqliteStore& store) : store_(store), db_(store.take()) {}
    ~Lease() { store_.give(db_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    // Lets a Lease be passed straight to Statement, Transaction and the sqlite3 calls.
    operator sqlite3*() const { return db_; }

private:
    SqliteStore& store_;
    sqlite3* db_;
};

SqliteStore::SqliteStore(const std::filesystem::path& folder, int connections)
    : file_(folder / "redrun-server.sqlite") {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int i = 0; i < connections; ++i) {
        sqlite3* db = nullptr;
        // NOMUTEX turns off SQLite's own locking of the connection, which holds up because a Lease
        // gives it to one thread at a time.
        const int rc = sqlite3_open_v2(
            file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        // Stored before rc is checked, since a failed open can still hand back a handle that has
        // to be closed.
        if (db) all_.push_back(db);
        if (rc != SQLITE_OK) {
            // Copied into a string before the handles are closed, because closing frees the
            // message.
            const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            for (sqlite3* d : all_) sqlite3_close(d);
            throw StoreUnavailable("cannot open " + file_.string() + ": " + why);
        }
        // Writers queue for each other rather than fail at once.
        sqlite3_busy_timeout(db, 10'000);
        try {
            exec(db, "PRAGMA foreign_keys = ON");
            exec(db, "PRAGMA synchronous = FULL");
            // Board reads walk the board's index; mapped, its pages are read without a copy
            // or a system call each, and every connection shares them.
            exec(db, "PRAGMA mmap_size = 1073741824");
            // Once is enough: WAL mode is recorded in the database file, whereas the settings
            // above belong to each connection.
            if (i == 0) exec(db, "PRAGMA journal_mode = WAL");
        } catch (...) {
            // The destructor does not run when a constructor throws, so the handles opened so far
            // are closed here.
            for (sqlite3* d : all_) sqlite3_close(d);
            throw;
        }
    }
    // all_ keeps the full set for closing, while free_ holds those not on lease. The schema work
    // below uses a handle without leasing it, as no other thread can reach the store yet.
    free_ = all_;
    sqlite3* db = all_.front();
    try {
        Statement version(db, "PRAGMA user_version");
        version.step();
        const std::int64_t have = version.integer(0);
        const auto want = std::int64_t(std::size(kMigrations));
        // A file written by a newer schema is refused rather than used with queries that may not
        // fit it.
        if (have > want)
            throw StoreUnavailable(file_.string() + " has schema " + std::to_string(have) +
                                   ", newer than this server's " + std::to_string(want));
        // kMigrations[v] takes a store from version v to v + 1. A new file reads 0 and runs both
        // steps; one at version 1 runs only kMigrations[1].
        for (std::int64_t v = have; v < want; ++v) {
            Transaction t(db);
            exec(db, kMigrations[v]);
            exec(db, ("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
            t.commit();
        }
    } catch (...) {
        // The version statement and any open transaction were already unwound on leaving the try
        // block, which matters because sqlite3_close refuses a connection with unfinalized
        // statements.
        for (sqlite3* d : all_) sqlite3_close(d);
        throw;
    }
}

// Closes the handles whether leased or not, so calls must have finished before the store is
// destroyed.
SqliteStore::~SqliteStore() {
    for (sqlite3* db : all_) sqlite3_close(db);
}

sqlite3* SqliteStore::take() {
    std::unique_lock lock(mutex_);
    // The condition is tested again under the lock after each wake-up, so a spurious wake or a
    // connection taken by another thread just means waiting on.
    freed_.wait(lock, [&] { return !free_.empty(); });
    sqlite3* db = free_.back();
    free_.pop_back();
    return db;
}

void SqliteStore::give(sqlite3* db) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(db);
    }
    // One connection came back, so one waiter is woken, after the lock is released so that it need
    // not block on it at once.
    freed_.notify_one();
}

// Adds a player or renames an existing one, and returns true only for a new key. The look-up comes
// first because the upsert reports one changed row in both cases; a rename keeps the created time.
bool SqliteStore::putPlayer(const Player& player) {
    Lease db(*this);
    Transaction t(db);
    Statement had(db, "SELECT 1 FROM players WHERE key = ?");
    had.bind(1, player.key);
    const bool existed = had.step();
    Statement put(db,
                  "INSERT INTO players (key, name, created) VALUES (?, ?, unixepoch()) "
                  "ON CONFLICT (key) DO UPDATE SET name = excluded.name");
    put.bind(1, player.key).bind(2, player.name);
    put.step();
    t.commit();
    return !existed;
}

std::optional<Player> SqliteStore::player(const std::string& key) {
    Lease db(*this);
    Statement s(db, "SELECT key, name FROM players WHERE key = ?");
    s.bind(1, key);
    if (!s.step()) return std::nullopt;
    return Player{s.text(0), s.text(1)};
}

// Returns true if the player had not used this nonce among those still remembered. Entries older
// than `before` are dropped first, so with before = 100 a nonce from 99 can be used again while
// one from 100 cannot.
bool SqliteStore::useNonce(const std::string& key, const std::string& nonce, std::int64_t at,
                           std::int64_t before) {
    Lease db(*this);
    Transaction t(db);
    Statement forget(db, "DELETE FROM nonces WHERE player = ? AND at < ?");
    forget.bind(1, key).bind(2, before);
    forget.step();
    Statement add(db, "INSERT OR IGNORE INTO nonces (player, nonce, at) VALUES (?, ?, ?)");
    add.bind(1, key).bind(2, nonce).bind(3, at);
    add.step();
    // Read straight after the insert, as it counts the rows of the latest change: 1 if stored, 0
    // if the key pair was already there.
    const bool fresh = sqlite3_changes(db) == 1;
    t.commit();
    return fresh;
}

// Counts runs of any status, including one submitted exactly at `since`. A repeated digest adds no
// row in addRun and so does not count here.
std::int64_t SqliteStore::submissionsSince(const std::string& key, std::int64_t since) {
    Lease db(*this);
    Statement s(db, "SELECT COUNT(*) FROM runs WHERE player = ? AND submitted >= ?");
    s.bind(1, key).bind(2, since);
    s.step();
    return s.integer(0);
}

// Submitting the same digest twice gives back the run already stored, with its present status and
// its first submitter, instead of adding another. That is why the run is looked up by digest and
// not by the last inserted id.
RunRecord SqliteStore::addRun(const std::string& player, const std::string& digest,
                              const std::string& recording, const std::string& claimed,
                              std::int64_t at) {
    Lease db(*this);
    Transaction t(db);
    Statement add(db,
                  "INSERT OR IGNORE INTO runs (player, status, digest, recording, claimed, "
                  "submitted) VALUES (?, 'queued', ?, ?, ?, ?)");
    add.bind(1, player).bind(2, digest).bind(3, recording).bind(4, claimed).bind(5, at);
    add.step();
    const std::string sql = std::string("SELECT ") + kRunColumns + " FROM runs WHERE digest = ?";
    Statement find(db, sql.c_str());
    find.bind(1, digest);
    if (!find.step()) throw StoreUnavailable("the SQLite store lost a run it just added");
    RunRecord r = readRun(find);
    t.commit();
    return r;
}

std::optional<RunRecord> SqliteStore::run(std::int64_t id) {
    Lease db(*this);
    return runById(db, id);
}

// Hands out the oldest queued run that is unclaimed or whose claim has expired. The status stays
// queued, so a run whose worker dies is offered again: with until = 100 it is still held at now =
// 100 and free at 101. The write lock taken at the start keeps two workers from picking the same
// row.
std::optional<RunRecord> SqliteStore::claimQueued(const std::string& worker, std::int64_t now,
                                                  std::int64_t until) {
    Lease db(*this);
    Transaction t(db);
    Statement next(db,
                   "SELECT id FROM runs WHERE status = 'queued' AND (claimed_until IS NULL OR "
                   "claimed_until < ?) ORDER BY id LIMIT 1");
    next.bind(1, now);
    // Nothing to claim: the transaction is rolled back, having changed nothing.
    if (!next.step()) return std::nullopt;
    const std::int64_t id = next.integer(0);
    Statement claim(db, "UPDATE runs SET claimed_by = ?, claimed_until = ? WHERE id = ?");
    claim.bind(1, worker).bind(2, until).bind(3, id);
    claim.step();
    std::optional<RunRecord> r = runById(db, id);
    t.commit();
    return r;
}

void SqliteStore::verify(std::int64_t id, const std::string& board, int score, int coins,
                         const std::string& ended) {
    Lease db(*this);
    Transaction t(db);
    // Only a queued run ends: a worker whose claim ran out and was taken over must not rank a
    // run twice.
    Statement end(db,
                  "UPDATE runs SET status = 'verified', board = ?, score = ?, coins = ?, "
                  "ended = ?, reason = NULL WHERE id = ? AND status = 'queued'");
    end.bind(1, board).bind(2, std::int64_t(score)).bind(3, std::int64_t(coins));
    end.bind(4, ended).bind(5, id);
    end.step();
    // Zero changed rows means the run is unknown or already ended, and the standings are left
    // alone. The check has to come before another write replaces the count.
    if (sqlite3_changes(db) == 1) {
        Statement before(db,
                         "SELECT b.score FROM bests b JOIN runs r ON r.player = b.player WHERE "
                         "r.id = ? AND b.board = ?");
        // The old best must be read before the upsert below overwrites it, or its count in
        // board_scores could not be taken back.
        before.bind(1, id).bind(2, board);
        const std::optional<std::int64_t> old =
            before.step() ? std::optional(before.integer(0)) : std::nullopt;
        // A player keeps the first run to reach their best: an equal score later ranks behind.
        if (!old || *old < score) {
            // Moves the player from one score to the other: a best going from 40 to 55 takes one
            // from 40 and adds one at 55. A first run on the board has nothing to take away.
            if (old) countScore(db, board, *old, -1);
            countScore(db, board, score, 1);
        }
        // The WHERE on the update must match the test above, so that bests and board_scores change
        // together or not at all. The new seq is one past the highest in use, which places the run
        // behind those already level with it.
        Statement best(db,
                       "INSERT INTO bests (board, player, score, run, seq) SELECT ?, player, ?, "
                       "id, (SELECT COALESCE(MAX(seq), 0) + 1 FROM bests) FROM runs WHERE id = ? "
                       "ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, run = "
                       "excluded.run, seq = excluded.seq WHERE excluded.score > bests.score");
        best.bind(1, board).bind(2, std::int64_t(score)).bind(3, id);
        best.step();
    }
    t.commit();
}

// A single statement is its own transaction in SQLite. A run that has already ended matches no row
// and keeps its result, without an error.
void SqliteStore::refuse(std::int64_t id, const std::string& reason) {
    Lease db(*this);
    Statement s(db,
                "UPDATE runs SET status = 'refused', reason = ? WHERE id = ? AND status = "
                "'queued'");
    s.bind(1, reason).bind(2, id);
    s.step();
}

std::int64_t SqliteStore::rankedPlayers(const std::string& board) {
    Lease db(*this);
    Statement s(db, "SELECT COALESCE(SUM(players), 0) FROM board_scores WHERE board = ?");
    s.bind(1, board);
    s.step();
    return s.integer(0);
}

std::vector<BoardEntry> SqliteStore::top(const std::string& board, int count) {
    return ranks(board, 1, count);
}

// Gives nothing when the player has no best on this board.
std::optional<BoardEntry> SqliteStore::entry(const std::string& board, const std::string& key) {
    Lease db(*this);
    const std::string sql =
        std::string("SELECT ") + kEntryColumns + " WHERE b.board = ? AND b.player = ?";
    Statement s(db, sql.c_str());
    s.bind(1, board).bind(2, key);
    if (!s.step()) return std::nullopt;
    return readEntry(s, rankOf(db, board, s.integer(2), s.integer(4)));
}

// Both ends are inclusive. A start below 1 is raised to 1, and a range that is then reversed gives
// an empty list without leasing a connection.
std::vector<BoardEntry> SqliteStore::ranks(const std::string& board, std::int64_t fromRank,
                                           std::int64_t toRank) {
    std::vector<BoardEntry> out;
    if (fromRank < 1) fromRank = 1;
    if (toRank < fromRank) return out;
    Lease db(*this);
    // The score the first rank asked for stands at, from the players at each score; then the
    // entries from there, skipping only those of that one score ranked before it.
    Statement scores(db,
                     "SELECT score, players FROM board_scores WHERE board = ? ORDER BY score DESC");
    scores.bind(1, board);
    std::int64_t before = 0;
    std::optional<std::int64_t> start;
    while (scores.step()) {
        // `before` counts the players at higher scores. With 2 players at 50, 3 at 40 and 1 at 30,
        // rank 4 is not reached at 50 (2 < 4) but is at 40 (2 + 3 >= 4), so start is 40 and before
        // stays 2.
        if (before + scores.integer(1) >= fromRank) {
            start = scores.integer(0);
            break;
        }
        before += scores.integer(1);
    }
    // The board is empty or ranks fewer players than fromRank.
    if (!start) return out;
    Statement s(db,
                "SELECT b.player, p.name, b.score, b.run, b.seq, b.board FROM (SELECT player, "
                "score, run, seq, board FROM bests WHERE board = ? AND score <= ? ORDER BY "
                "score DESC, seq LIMIT ? OFFSET ?) b JOIN players p ON p.key = b.player ORDER BY "
                "b.score DESC, b.seq");
    // For ranks 4 to 6 in that example the limit is 3 and the offset 4 - 1 - 2 = 1, passing over
    // one player at 40. The inner query cuts the range before names are joined, and the outer one
    // sorts again because a join promises no order.
    s.bind(1, board).bind(2, *start).bind(3, toRank - fromRank + 1).bind(4, fromRank - 1 - before);
    for (std::int64_t rank = fromRank; s.step(); ++rank) out.push_back(readEntry(s, rank));
    return out;
}

std::vector<BoardEntry> SqliteStore::bests(const std::string& key) {
    Lease db(*this);
    const std::string sql =
        std::string("SELECT ") + kEntryColumns + " WHERE b.player = ? ORDER BY b.board";
    Statement s(db, sql.c_str());
    s.bind(1, key);
    std::vector<BoardEntry> out;
    while (s.step()) {
        // Each row is on a different board, so its rank is worked out separately, on the same
        // connection while the outer statement is still open.
        out.push_back(readEntry(s, rankOf(db, s.text(5), s.integer(2), s.integer(4))));
        out.back().board = s.text(5);
    }
    return out;
}

// Merges what is sent into what is stored and returns the result. Achievements are only added, and
// an event keeps the higher count: 3 sent against a stored 5 leaves 5, so sending the same
// progress again changes nothing.
Progress SqliteStore::addProgress(const std::string& key, const Progress& progress) {
    {
        Lease db(*this);
        Transaction t(db);
        Statement unlock(db, "INSERT OR IGNORE INTO achievements (player, id) VALUES (?, ?)");
        for (const std::string& id : progress.achievements) {
            unlock.reset().bind(1, key).bind(2, id);
            unlock.step();
        }
        Statement count(db,
                        "INSERT INTO events (player, id, count) VALUES (?, ?, ?) ON CONFLICT "
                        "(player, id) DO UPDATE SET count = MAX(count, excluded.count)");
        for (const auto& [id, n] : progress.events) {
            count.reset().bind(1, key).bind(2, id).bind(3, n);
            count.step();
        }
        t.commit();
    }
    // Called after the block above has given its connection back, since progress() takes a Lease
    // of its own and could otherwise wait forever on a drained pool.
    return this->progress(key);
}

Progress SqliteStore::progress(const std::string& key) {
    Lease db(*this);
    Progress p;
    Statement a(db, "SELECT id FROM achievements WHERE player = ? ORDER BY id");
    a.bind(1, key);
    while (a.step()) p.achievements.push_back(a.text(0));
    Statement e(db, "SELECT id, count FROM events WHERE player = ?");
    e.bind(1, key);
    while (e.step()) p.events[e.text(0)] = e.integer(1);
    return p;
}

// Runs a trivial query through the pool, so it waits for a free connection like other calls, and
// turns StoreUnavailable into false.
bool SqliteStore::healthy() {
    try {
        Lease db(*this);
        Statement s(db, "SELECT 1");
        return s.step();
    } catch (const StoreUnavailable&) {
        return false;
    }
}

}  // namespace server

#include "server/store/postgres_store.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <utility>

namespace server {

namespace {

// The schema, a step at a time; a database records the steps it has in schema_migrations and
// takes the missing ones in order. The SQLite store builds the same tables and columns; where
// the dialects differ the line says so (BIGINT is SQLite's INTEGER, 64 bits in both).
struct SchemaStep {
    int version;
    const char* sql;
};

constexpr SchemaStep kSchemaSteps[] = {
    // 1: players, the nonces they used, their runs, their best on each board, their progress.
    {1, R"sql(
CREATE TABLE players (key TEXT PRIMARY KEY, name TEXT NOT NULL, created BIGINT NOT NULL);
CREATE TABLE nonces (player TEXT NOT NULL, nonce TEXT NOT NULL, at BIGINT NOT NULL,
                     PRIMARY KEY (player, nonce));
CREATE TABLE runs (id BIGSERIAL PRIMARY KEY,  -- SQLite: INTEGER PRIMARY KEY AUTOINCREMENT
                   player TEXT NOT NULL,
                   status TEXT NOT NULL, digest TEXT NOT NULL UNIQUE,
                   recording TEXT NOT NULL, claimed TEXT NOT NULL,
                   submitted BIGINT NOT NULL, board TEXT, reason TEXT, score INTEGER,
                   coins INTEGER, ended TEXT, claimed_by TEXT, claimed_until BIGINT);
CREATE INDEX runs_queue ON runs (status, id);
CREATE INDEX runs_by_player ON runs (player, submitted);
-- A rank counts the entries ahead of one in bests_order.
CREATE TABLE bests (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
                    run BIGINT NOT NULL, seq BIGINT NOT NULL,
                    PRIMARY KEY (board, player));
-- INCLUDE: the entries a page of ranks skips are read from the index alone. SQLite: none.
CREATE INDEX bests_order ON bests (board, score DESC, seq) INCLUDE (player, run);
CREATE TABLE achievements (player TEXT NOT NULL, id TEXT NOT NULL,
                           PRIMARY KEY (player, id));
CREATE TABLE events (player TEXT NOT NULL, id TEXT NOT NULL, count BIGINT NOT NULL,
                     PRIMARY KEY (player, id));
-- The order of verification, for ties. SQLite takes one more than the largest seq, as its
-- writers take turns; here verifications run at once, so a sequence hands the numbers out.
CREATE SEQUENCE bests_seq;
)sql"},
    // 2: how many of a board's players stand at each score, and in each band of 1,024 scores,
    // kept by bests' own trigger. Here an index is counted entry by entry (some 10 ms for
    // 100,000 players), so a rank sums the bands above its own and the scores above it in its
    // band instead: a few hundred rows for any number of players, however their scores spread.
    // SQLite: none.
    {2, R"sql(
CREATE TABLE score_counts (board TEXT NOT NULL, score INTEGER NOT NULL, players BIGINT NOT NULL,
                           PRIMARY KEY (board, score));
CREATE TABLE score_bands (board TEXT NOT NULL, band INTEGER NOT NULL, players BIGINT NOT NULL,
                          PRIMARY KEY (board, band));
INSERT INTO score_counts SELECT board, score, count(*) FROM bests GROUP BY board, score;
INSERT INTO score_bands SELECT board, score >> 10, count(*) FROM bests GROUP BY board, score >> 10;
CREATE FUNCTION count_score(TEXT, INTEGER, BIGINT) RETURNS void LANGUAGE sql AS $$
    INSERT INTO score_bands VALUES ($1, $2 >> 10, $3)
    ON CONFLICT (board, band) DO UPDATE SET players = score_bands.players + excluded.players;
    INSERT INTO score_counts VALUES ($1, $2, $3)
    ON CONFLICT (board, score) DO UPDATE SET players = score_counts.players + excluded.players;
$$;
-- Rows are counted in one order, a band before its scores and the lower score first, whichever
-- way a best moves, so two verifications never wait on each other in a circle.
CREATE FUNCTION count_bests() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'UPDATE' AND NEW.score < OLD.score THEN
        PERFORM count_score(NEW.board, NEW.score, 1);
        PERFORM count_score(OLD.board, OLD.score, -1);
        RETURN NULL;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM count_score(OLD.board, OLD.score, -1);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM count_score(NEW.board, NEW.score, 1);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER bests_counted AFTER INSERT OR UPDATE OF board, score OR DELETE ON bests
    FOR EACH ROW EXECUTE FUNCTION count_bests();
)sql"},
};

// Any number in the lock space of pg_advisory_xact_lock, the same for every process: two
// servers starting at once on a new database take the migrations one after the other.
constexpr std::int64_t kMigrationLock = 0x5265'6452'756e;

constexpr const char* kRunFields =
    "id, player, status, digest, recording, claimed, board, reason, score, coins, ended";

// Statements prepared on every connection; all take their values as parameters.
const std::pair<const char*, std::string> kStatements[] = {
    {"player_insert",
     "INSERT INTO players (key, name, created) "
     "VALUES ($1, $2, extract(epoch FROM now())::bigint) ON CONFLICT (key) DO NOTHING"},
    {"player_rename", "UPDATE players SET name = $2 WHERE key = $1"},
    {"player", "SELECT key, name FROM players WHERE key = $1"},
    {"nonces_forget", "DELETE FROM nonces WHERE player = $1 AND at < $2"},
    {"nonce_use",
     "INSERT INTO nonces (player, nonce, at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
    {"submissions", "SELECT count(*) FROM runs WHERE player = $1 AND submitted >= $2"},
    {"run_insert",
     std::string("INSERT INTO runs (player, status, digest, recording, claimed, submitted) "
                 "VALUES ($1, 'queued', $2, $3, $4, $5) ON CONFLICT (digest) DO NOTHING "
                 "RETURNING ") +
         kRunFields},
    {"run_by_digest", std::string("SELECT ") + kRunFields + " FROM runs WHERE digest = $1"},
    {"run", std::string("SELECT ") + kRunFields + " FROM runs WHERE id = $1"},
    // Rows another worker holds locked are passed over, not waited for. A claim holds through
    // its last second.
    {"claim", std::string("UPDATE runs SET claimed_by = $1, claimed_until = $3 WHERE id = ("
                          "SELECT id FROM runs WHERE status = 'queued' AND "
                          "(claimed_until IS NULL OR claimed_until < $2) "
                          "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING ") +
                  kRunFields},
    // Only a queued run ends: a worker whose claim ran out and was taken over changes nothing.
    {"run_verify",
     "UPDATE runs SET status = 'verified', board = $2, score = $3, coins = $4, ended = $5, "
     "reason = NULL WHERE id = $1 AND status = 'queued' RETURNING player"},
    // A tie keeps the entry verified first.
    {"best_update",
     "INSERT INTO bests (board, player, score, run, seq) "
     "VALUES ($1, $2, $3, $4, nextval('bests_seq')) "
     "ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, run = excluded.run, "
     "seq = excluded.seq WHERE excluded.score > bests.score"},
    {"run_refuse",
     "UPDATE runs SET status = 'refused', reason = $2 WHERE id = $1 AND status = 'queued'"},
    {"ranked", "SELECT coalesce(sum(players), 0)::bigint FROM score_bands WHERE board = $1"},
    // A page near the top: the few entries skipped are read off bests_order alone, and only
    // the page meets players.
    {"ranks",
     "SELECT b.player, p.name, b.score, b.run FROM (SELECT player, score, run, seq FROM bests "
     "WHERE board = $1 ORDER BY score DESC, seq LIMIT $2 OFFSET $3) b "
     "JOIN players p ON p.key = b.player ORDER BY b.score DESC, b.seq"},
    // A page deeper down starts at the score its first rank stands at: the band it is in, by
    // running through the bands from the top, then the score, through that band's scores.
    {"ranks_deep",
     "WITH bands AS (SELECT band, players, "
     "sum(players) OVER (ORDER BY band DESC)::bigint AS upto "
     "FROM score_bands WHERE board = $1), "
     "band AS (SELECT band, upto - players AS ahead FROM bands "
     "WHERE upto > $3::bigint ORDER BY band DESC LIMIT 1), "
     "scores AS (SELECT c.score, c.players, "
     "band.ahead + sum(c.players) OVER (ORDER BY c.score DESC)::bigint AS upto "
     "FROM band, score_counts c WHERE c.board = $1 AND c.score >= band.band::bigint << 10 "
     "AND c.score < (band.band + 1)::bigint << 10), "
     "first AS (SELECT score, upto - players AS ahead FROM scores "
     "WHERE upto > $3::bigint ORDER BY score DESC LIMIT 1) "
     "SELECT b.player, p.name, b.score, b.run FROM first, LATERAL ("
     "SELECT player, score, run, seq FROM bests WHERE board = $1 AND score <= first.score "
     "ORDER BY score DESC, seq LIMIT $2 OFFSET $3::bigint - first.ahead) b "
     "JOIN players p ON p.key = b.player ORDER BY b.score DESC, b.seq"},
    // Ahead of an entry: the players of the bands above its own, those of the scores above it
    // in its band, then those verified before it at its own score.
    {"entry",
     "SELECT b.board, b.player, p.name, b.score, b.run, 1 + "
     "coalesce((SELECT sum(d.players) FROM score_bands d "
     "WHERE d.board = b.board AND d.band > b.score >> 10), 0)::bigint + "
     "coalesce((SELECT sum(c.players) FROM score_counts c WHERE c.board = b.board "
     "AND c.score > b.score AND c.score < ((b.score >> 10) + 1)::bigint << 10), 0)::bigint + "
     "(SELECT count(*) FROM bests o WHERE o.board = b.board AND o.score = b.score "
     "AND o.seq < b.seq) "
     "FROM bests b JOIN players p ON p.key = b.player WHERE b.board = $1 AND b.player = $2"},
    {"bests",
     "SELECT b.board, b.player, p.name, b.score, b.run, 1 + "
     "coalesce((SELECT sum(d.players) FROM score_bands d "
     "WHERE d.board = b.board AND d.band > b.score >> 10), 0)::bigint + "
     "coalesce((SELECT sum(c.players) FROM score_counts c WHERE c.board = b.board "
     "AND c.score > b.score AND c.score < ((b.score >> 10) + 1)::bigint << 10), 0)::bigint + "
     "(SELECT count(*) FROM bests o WHERE o.board = b.board AND o.score = b.score "
     "AND o.seq < b.seq) "
     "FROM bests b JOIN players p ON p.key = b.player WHERE b.player = $1"},
    {"achievement_add",
     "INSERT INTO achievements (player, id) VALUES ($1, $2) ON CONFLICT DO NOTHING"},
    {"event_add",
     "INSERT INTO events (player, id, count) VALUES ($1, $2, $3) "
     "ON CONFLICT (player, id) DO UPDATE "
     "SET count = GREATEST(events.count, excluded.count)"},  // SQLite: MAX()
    {"achievements", "SELECT id FROM achievements WHERE player = $1"},
    {"events", "SELECT id, count FROM events WHERE player = $1"},
};

std::optional<std::string> optionalText(const pqxx::field& field) {
    if (field.is_null()) return std::nullopt;
    return field.as<std::string>();
}

std::optional<int> optionalInt(const pqxx::field& field) {
    if (field.is_null()) return std::nullopt;
    return field.as<int>();
}

RunStatus runStatusNamed(const std::string& text) {
    if (text == "verified") return RunStatus::Verified;
    if (text == "refused") return RunStatus::Refused;
    return RunStatus::Queued;
}

RunRecord runFromRow(const pqxx::row& row) {
    RunRecord run;
    run.id = row[0].as<std::int64_t>();
    run.player = row[1].as<std::string>();
    run.status = runStatusNamed(row[2].as<std::string>());
    run.digest = row[3].as<std::string>();
    run.recording = row[4].as<std::string>();
    run.claimed = row[5].as<std::string>();
    run.board = optionalText(row[6]);
    run.reason = optionalText(row[7]);
    run.score = optionalInt(row[8]);
    run.coins = optionalInt(row[9]);
    run.ended = optionalText(row[10]);
    return run;
}

// Rows of "entry" and "bests": board, player, name, score, run, rank.
BoardEntry rankedEntryOf(const pqxx::row& row) {
    BoardEntry entry;
    entry.board = row[0].as<std::string>();
    entry.player = row[1].as<std::string>();
    entry.name = row[2].as<std::string>();
    entry.score = row[3].as<int>();
    entry.run = row[4].as<std::int64_t>();
    entry.rank = row[5].as<std::int64_t>();
    return entry;
}

// Below this many entries skipped, a page of ranks reads the board index from its top: fewer
// rows than finding the band and the score of its first rank takes.
constexpr std::int64_t kShallowRanks = 500;

// States that say the database, not the statement, is at fault: the connection is gone
// (class 08), the server is shutting down or starting (57P0x), out of connections or room
// (class 53), or a standby that takes no writes answered (25006).
bool unavailableState(const std::string& state) {
    return state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0 || state.rfind("53", 0) == 0 ||
           state == "25006";
}

// libpq waits for a connection as long as the system lets it; a call here should fail soon and
// let the caller answer 503 or try again.
std::string withConnectTimeout(std::string uri) {
    if (uri.find("connect_timeout") != std::string::npos) return uri;
    bool isUri = uri.rfind("postgresql://", 0) == 0 || uri.rfind("postgres://", 0) == 0;
    if (!isUri) return uri + " connect_timeout=5";
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=5";
}

}  // namespace

// A connection taken from the pool for one call, given back when the call ends, or dropped when
// the call found it lost.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store) {
        std::unique_lock lock(store_.mutex_);
        store_.freed_.wait(
            lock, [&] { return !store_.idle_.empty() || store_.open_ < store_.capacity_; });
        if (!store_.idle_.empty()) {
            connection_ = std::move(store_.idle_.back());
            store_.idle_.pop_back();
            return;
        }
        ++store_.open_;
        lock.unlock();
        try {
            connection_ = store_.connect();
        } catch (...) {
            lock.lock();
            --store_.open_;
            store_.freed_.notify_one();
            throw;
        }
    }
    ~Lease() {
        std::lock_guard lock(store_.mutex_);
        if (connection_ && connection_->is_open()) {
            store_.idle_.push_back(std::move(connection_));
        } else {
            --store_.open_;
        }
        store_.freed_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    pqxx::connection& connection() { return *connection_; }

    // The database went away under this call: the pool's idle connections went with it, so
    // they are dropped too and the next calls connect afresh.
    void lost() {
        connection_.reset();
        std::lock_guard lock(store_.mutex_);
        store_.open_ -= static_cast<int>(store_.idle_.size());
        store_.idle_.clear();
    }

private:
    PostgresStore& store_;
    std::unique_ptr<pqxx::connection> connection_;
};

template <class Work>
auto PostgresStore::withConnection(Work&& work) {
    Lease lease(*this);
    try {
        return work(lease.connection());
    } catch (const pqxx::broken_connection& e) {
        lease.lost();
        throw StoreUnavailable(std::string("lost the connection to PostgreSQL: ") + e.what());
    } catch (const pqxx::in_doubt_error& e) {
        // The commit may or may not have landed; callers retry, and what they retry is
        // idempotent (a run is found again by its digest).
        lease.lost();
        throw StoreUnavailable(std::string("PostgreSQL commit in doubt: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        if (!unavailableState(e.sqlstate())) throw;
        lease.lost();
        throw StoreUnavailable(std::string("PostgreSQL unavailable: ") + e.what());
    }
}

PostgresStore::PostgresStore(std::string uri, int connections)
    : uri_(withConnectTimeout(std::move(uri))), capacity_(std::max(1, connections)) {
    withConnection([](pqxx::connection& connection) {
        pqxx::work tx(connection);
        tx.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        tx.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations ("
            "version INTEGER PRIMARY KEY, applied BIGINT NOT NULL)");
        int current =
            tx.exec("SELECT coalesce(max(version), 0) FROM schema_migrations")[0][0].as<int>();
        for (const SchemaStep& migration : kSchemaSteps) {
            if (migration.version <= current) continue;
            tx.exec(migration.sql);
            tx.exec_params(
                "INSERT INTO schema_migrations (version, applied) "
                "VALUES ($1, extract(epoch FROM now())::bigint)",
                migration.version);
        }
        tx.commit();
        return 0;
    });
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<pqxx::connection> PostgresStore::connect() {
    try {
        auto connection = std::make_unique<pqxx::connection>(uri_);
        for (const auto& [name, sql] : kStatements) connection->prepare(name, sql);
        return connection;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
}

bool PostgresStore::putPlayer(const Player& player) {
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work tx(connection);
        bool added = tx.exec_prepared("player_insert", player.key, player.name).affected_rows() > 0;
        if (!added) tx.exec_prepared("player_rename", player.key, player.name);
        tx.commit();
        return added;
    });
}

std::optional<Player> PostgresStore::player(const std::string& key) {
    return withConnection([&](pqxx::connection& connection) -> std::optional<Player> {
        pqxx::nontransaction tx(connection);
        pqxx::result rows = tx.exec_prepared("player", key);
        if (rows.empty()) return std::nullopt;
        return Player{rows[0][0].as<std::string>(), rows[0][1].as<std::string>()};
    });
}

bool PostgresStore::useNonce(const std::string& key, const std::string& nonce, std::int64_t at,
                             std::int64_t before) {
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work tx(connection);
        tx.exec_prepared("nonces_forget", key, before);
        bool fresh = tx.exec_prepared("nonce_use", key, nonce, at).affected_rows() > 0;
        tx.commit();
        return fresh;
    });
}

std::int64_t PostgresStore::submissionsSince(const std::string& key, std::int64_t since) {
    return withConnection([&](pqxx::connection& connection) {
        pqxx::nontransaction tx(connection);
        return tx.exec_prepared("submissions", key, since)[0][0].as<std::int64_t>();
    });
}

RunRecord PostgresStore::addRun(const std::string& player, const std::string& digest,
                                const std::string& recording, const std::string& claimed,
                                std::int64_t at) {
    return withConnection([&](pqxx::connection& connection) {
        pqxx::work tx(connection);
        pqxx::result added = tx.exec_prepared("run_insert", player, digest, recording, claimed, at);
        // A run of the same digest committed by another call in the meantime is seen here:
        // each statement of a read-committed transaction reads what is committed when it starts.
        RunRecord run = added.empty() ? runFromRow(tx.exec_prepared1("run_by_digest", digest))
                                      : runFromRow(added[0]);
        tx.commit();
        return run;
    });
}

std::optional<RunRecord> PostgresStore::run(std::int64_t id) {
    return withConnection([&](pqxx::connection& connection) -> std::optional<RunRecord> {
        pqxx::nontransaction tx(connection);
        pqxx::result rows = tx.exec_prepared("run", id);
        if (rows.empty()) return std::nullopt;
        return runFromRow(rows[0]);
    });
}

std::optional<RunRecord> PostgresStore::claimQueued(const std::string& worker, std::int64_t now,
                                                    std::int64_t until) {
    return withConnection([&](pqxx::connection& connection) -> std::optional<RunRecord> {
        pqxx::work tx(connection);
        pqxx::result rows = tx.exec_prepared("claim", worker, now, until);
        tx.commit();
        if (rows.empty()) return std::nullopt;
        return runFromRow(rows[0]);
    });
}

void PostgresStore::verify(std::int64_t id, const std::string& board, int score, int coins,
                           const std::string& ended) {
    withConnection([&](pqxx::connection& connection) {
        pqxx::work tx(connection);
        pqxx::result owner = tx.exec_prepared("run_verify", id, board, score, coins, ended);
        if (!owner.empty())
            tx.exec_prepared("best_update", board, owner[0][0].as<std::string>(), score, id);
        tx.commit();
        return 0;
    });
}

void PostgresStore::refuse(std::int64_t id, const std::string& reason) {
    withConnection([&](pqxx::connection& connection) {
        pqxx::work tx(connection);
        tx.exec_prepared("run_refuse", id, reason);
        tx.commit();
        return 0;
    });
}

std::int64_t PostgresStore::rankedPlayers(const std::string& board) {
    return withConnection([&](pqxx::connection& connection) {
        pqxx::nontransaction tx(connection);
        return tx.exec_prepared("ranked", board)[0][0].as<std::int64_t>();
    });
}

std::vector<BoardEntry> PostgresStore::top(const std::string& board, int count) {
    return ranks(board, 1, count);
}

std::optional<BoardEntry> PostgresStore::entry(const std::string& board, const std::string& key) {
    return withConnection([&](pqxx::connection& connection) -> std::optional<BoardEntry> {
        pqxx::nontransaction tx(connection);
        pqxx::result rows = tx.exec_prepared("entry", board, key);
        if (rows.empty()) return std::nullopt;
        return rankedEntryOf(rows[0]);
    });
}

std::vector<BoardEntry> PostgresStore::ranks(const std::string& board, std::int64_t fromRank,
                                             std::int64_t toRank) {
    fromRank = std::max<std::int64_t>(fromRank, 1);
    if (toRank < fromRank) return {};
    return withConnection([&](pqxx::connection& connection) {
        pqxx::nontransaction tx(connection);
        const std::int64_t skipped = fromRank - 1;
        pqxx::result rows = tx.exec_prepared(skipped < kShallowRanks ? "ranks" : "ranks_deep",
                                             board, toRank - fromRank + 1, skipped);
        std::vector<BoardEntry> entries;
        entries.reserve(rows.size());
        for (const pqxx::row& row : rows) {
            BoardEntry entry;
            entry.rank = fromRank + static_cast<std::int64_t>(entries.size());
            entry.player = row[0].as<std::string>();
            entry.name = row[1].as<std::string>();
            entry.score = row[2].as<int>();
            entry.run = row[3].as<std::int64_t>();
            entries.push_back(std::move(entry));
        }
        return entries;
    });
}

std::vector<BoardEntry> PostgresStore::bests(const std::string& key) {
    return withConnection([&](pqxx::connection& connection) {
        pqxx::nontransaction tx(connection);
        std::vector<BoardEntry> entries;
        for (const pqxx::row& row : tx.exec_prepared("bests", key))
            entries.push_back(rankedEntryOf(row));
        // Sorted here rather than by the database, whose collation may not be byte order.
        std::sort(entries.begin(), entries.end(),
                  [](const BoardEntry& a, const BoardEntry& b) { return a.board < b.board; });
        return entries;
    });
}

Progress PostgresStore::addProgress(const std::string& key, const Progress& progress) {
    withConnection([&](pqxx::connection& connection) {
        pqxx::work tx(connection);
        for (const std::string& achievement : progress.achievements)
            tx.exec_prepared("achievement_add", key, achievement);
        for (const auto& [event, count] : progress.events)
            tx.exec_prepared("event_add", key, event, count);
        tx.commit();
        return 0;
    });
    return this->progress(key);
}

Progress PostgresStore::progress(const std::string& key) {
    return withConnection([&](pqxx::connection& connection) {
        pqxx::read_transaction tx(connection);
        Progress kept;
        for (const pqxx::row& row : tx.exec_prepared("achievements", key))
            kept.achievements.push_back(row[0].as<std::string>());
        std::sort(kept.achievements.begin(), kept.achievements.end());
        for (const pqxx::row& row : tx.exec_prepared("events", key))
            kept.events[row[0].as<std::string>()] = row[1].as<std::int64_t>();
        return kept;
    });
}

bool PostgresStore::healthy() {
    try {
        return withConnection([](pqxx::connection& connection) {
            pqxx::nontransaction tx(connection);
            return tx.exec("SELECT 1")[0][0].as<int>() == 1;
        });
    } catch (const StoreUnavailable&) {
        return false;
    }
}

std::unique_ptr<Store> openPostgresStore(const std::string& uri) {
    return std::make_unique<PostgresStore>(uri);
}

}  // namespace server

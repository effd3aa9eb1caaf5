#pragma once
// Everything the server keeps, behind one interface with two implementations: SQLite in a data
// folder (one process, workers as threads) and PostgreSQL (any number of API and worker
// processes around one database). Both keep one schema, built by the same numbered migrations,
// and use parameterised queries only. Every call is safe from several threads at once.
//
// A call that cannot reach or use the database throws StoreUnavailable; the API answers 503 and
// the worker waits and tries again, so a database restarted under load costs no restart here.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class RunStatus { Queued, Verified, Refused };

struct Player {
    std::string key;  // Ed25519 public key, 64 lowercase hex
    std::string name;
};

struct RunRecord {
    std::int64_t id = 0;
    std::string player;  // key
    RunStatus status = RunStatus::Queued;
    std::string digest;     // SHA-256 hex of the recording bytes
    std::string recording;  // the recording JSON as submitted
    std::string claimed;    // the claimed summary JSON
    std::optional<std::string> board;
    std::optional<std::string> reason;
    std::optional<int> score, coins;
    std::optional<std::string> ended;
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::string player, name;
    int score = 0;
    std::int64_t run = 0;
    std::string board;  // set by bests(), which lists several boards
};

struct Progress {
    std::vector<std::string> achievements;  // sorted
    std::map<std::string, std::int64_t> events;
};

class Store {
public:
    virtual ~Store() = default;

    // Insert or rename; true when the key is new.
    virtual bool putPlayer(const Player& player) = 0;
    virtual std::optional<Player> player(const std::string& key) = 0;

    // Remembers a player's nonce; false when it was seen already. Nonces older than `before`
    // (Unix seconds) may be forgotten.
    virtual bool useNonce(const std::string& key, const std::string& nonce, std::int64_t at,
                          std::int64_t before) = 0;
    // Submissions of a key since `since` (Unix seconds).
    virtual std::int64_t submissionsSince(const std::string& key, std::int64_t since) = 0;

    // Stores a queued run durably (committed before return). When the digest is stored
    // already, nothing is added and that run is returned instead.
    virtual RunRecord addRun(const std::string& player, const std::string& digest,
                             const std::string& recording, const std::string& claimed,
                             std::int64_t at) = 0;
    virtual std::optional<RunRecord> run(std::int64_t id) = 0;

    // The oldest queued run not claimed by a live worker, claimed by `worker` until `until`
    // (PostgreSQL: FOR UPDATE SKIP LOCKED); none when the queue is empty. A claim whose time
    // has passed (a worker killed mid-replay) is claimed again.
    virtual std::optional<RunRecord> claimQueued(const std::string& worker, std::int64_t now,
                                                 std::int64_t until) = 0;
    // Ends a claimed run: verified with the replay's summary and board (the player's best on
    // that board updated in the same transaction), or refused with its reason.
    virtual void verify(std::int64_t id, const std::string& board, int score, int coins,
                        const std::string& ended) = 0;
    virtual void refuse(std::int64_t id, const std::string& reason) = 0;

    virtual std::int64_t rankedPlayers(const std::string& board) = 0;
    virtual std::vector<BoardEntry> top(const std::string& board, int count) = 0;
    virtual std::optional<BoardEntry> entry(const std::string& board, const std::string& key) = 0;
    // Entries ranked from `fromRank` to `toRank`, inclusive.
    virtual std::vector<BoardEntry> ranks(const std::string& board, std::int64_t fromRank,
                                          std::int64_t toRank) = 0;
    virtual std::vector<BoardEntry> bests(const std::string& key) = 0;

    // Unites the given unlocks and counts with the kept ones and returns the result.
    virtual Progress addProgress(const std::string& key, const Progress& progress) = 0;
    virtual Progress progress(const std::string& key) = 0;

    // Reachable now (GET /health).
    virtual bool healthy() = 0;
};

}  // namespace server

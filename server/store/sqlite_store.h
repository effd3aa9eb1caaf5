#pragma once
// The embedded store: one SQLite file in the data folder, in WAL mode with full sync, so a
// committed run survives a crash or a power cut. A small pool of connections serves the
// threads; SQLite lets readers run beside the one writer, and writers wait for each other.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include "server/store/store.h"

struct sqlite3;

namespace server {

class SqliteStore : public Store {
public:
    // Opens (or creates) `folder`/redrun-server.sqlite and brings its schema up to date.
    // Throws StoreUnavailable when it cannot.
    explicit SqliteStore(const std::filesystem::path& folder, int connections = 8);
    ~SqliteStore() override;

    bool putPlayer(const Player& player) override;
    std::optional<Player> player(const std::string& key) override;
    bool useNonce(const std::string& key, const std::string& nonce, std::int64_t at,
                  std::int64_t before) override;
    std::int64_t submissionsSince(const std::string& key, std::int64_t since) override;
    RunRecord addRun(const std::string& player, const std::string& digest,
                     const std::string& recording, const std::string& claimed,
                     std::int64_t at) override;
    std::optional<RunRecord> run(std::int64_t id) override;
    std::optional<RunRecord> claimQueued(const std::string& worker, std::int64_t now,
                                         std::int64_t until) override;
    void verify(std::int64_t id, const std::string& board, int score, int coins,
                const std::string& ended) override;
    void refuse(std::int64_t id, const std::string& reason) override;
    std::int64_t rankedPlayers(const std::string& board) override;
    std::vector<BoardEntry> top(const std::string& board, int count) override;
    std::optional<BoardEntry> entry(const std::string& board, const std::string& key) override;
    std::vector<BoardEntry> ranks(const std::string& board, std::int64_t fromRank,
                                  std::int64_t toRank) override;
    std::vector<BoardEntry> bests(const std::string& key) override;
    Progress addProgress(const std::string& key, const Progress& progress) override;
    Progress progress(const std::string& key) override;
    bool healthy() override;

    class Lease;

private:
    sqlite3* take();
    void give(sqlite3* db);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<sqlite3*> free_;
    std::vector<sqlite3*> all_;
};

}  // namespace server

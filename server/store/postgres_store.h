#pragma once
// The store over PostgreSQL: any number of API and worker processes share one database. Each
// call takes a connection of its own from a small pool, so one store serves many threads; the
// queue is claimed with FOR UPDATE SKIP LOCKED, so workers of other processes never wait on a
// run another one holds.
//
// A lost connection (the database restarted, the network gone) fails the call with
// StoreUnavailable and is dropped from the pool; the next call connects afresh, so the server
// rides out a restart of the database without one of its own.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/connection>

#include "server/store/store.h"

namespace server {

class PostgresStore : public Store {
public:
    // `uri` as libpq reads it (postgresql://user@host:port/db). Connects once and brings the
    // schema up to date, so a database that cannot be reached fails here, not at the first
    // request. At most `connections` calls run at once; more wait for a free connection.
    explicit PostgresStore(std::string uri, int connections = 8);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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

private:
    class Lease;
    std::unique_ptr<pqxx::connection> connect();
    template <class Work>
    auto withConnection(Work&& work);

    std::string uri_;
    int capacity_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    int open_ = 0;  // connections leased or idle
};

// The store behind --database.
std::unique_ptr<Store> openPostgresStore(const std::string& uri);

}  // namespace server

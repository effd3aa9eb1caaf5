// Server processes on PostgreSQL. Several around one database, as the service grows past one
// machine: an API process that replays nothing and two processes of workers share one queue,
// and every run it accepted is verified by exactly one of them. And the database restarted
// under a stream of board reads: the server answers 503 in the gap and goes on after it, its
// workers too, without a restart of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "tests/server/server_fixture.h"

#ifdef REDRUN_SERVER_POSTGRES
#include "tests/server/support/postgres_cluster.h"
#endif

namespace server {
namespace postgres_servers_test {
namespace {

#ifdef REDRUN_SERVER_POSTGRES

using redrun::testing::json;
using redrun::testing::KeyPair;
using redrun::testing::MadeRun;
using redrun::testing::PostgresCluster;
using redrun::testing::ServerFixture;
using redrun::testing::ServerProcess;

class PostgresServers : public ServerFixture {
protected:
    ServerProcess& startOn(const std::string& database, const std::string& workers) {
        servers_.push_back(std::make_unique<ServerProcess>(
            dir_ / ("server-" + std::to_string(servers_.size()) + ".log")));
        ServerProcess& s = *servers_.back();
        EXPECT_TRUE(s.start({"--database", database, "--port", "0", "--workers", workers}))
            << "the server did not start:\n"
            << s.log();
        return s;
    }

    // The runs a server's log says it verified, each as often as it says so.
    static std::multiset<std::int64_t> verifiedIn(const std::string& log) {
        static const std::regex line("run ([0-9]+) verified");
        std::multiset<std::int64_t> ids;
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            ids.insert(std::stoll((*it)[1]));
        return ids;
    }
};

TEST_F(PostgresServers, AnApiProcessAndTwoWorkerProcessesVerifyEachRunOnce) {
    if (PostgresCluster::programs().empty()) GTEST_SKIP() << PostgresCluster::kNotInstalled;
    PostgresCluster cluster;
    const std::string database = cluster.createDatabase();

    ServerProcess& api = startOn(database, "0");
    ServerProcess& workersA = startOn(database, "1");
    ServerProcess& workersB = startOn(database, "1");
    ASSERT_FALSE(HasFailure());

    // Queued at once, more than one worker replays in the time the other takes to look
    // again, so both have their share.
    constexpr int kRuns = 8;
    auto& c = client(api);
    std::vector<std::int64_t> ids;
    std::map<std::int64_t, MadeRun> made;
    for (int seed = 1; seed <= kRuns; ++seed) {
        MadeRun run = redrun::testing::recordRun(15, 100 + seed);
        const KeyPair key = registered(c, "Runner " + std::to_string(seed));
        auto r = submit(c, key, run.recording, run.summary);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 202) << r->body;
        ids.push_back(body(r)["run"]);
        made[ids.back()] = run;
    }
    for (std::int64_t id : ids) {
        json run = settled(c, id);
        EXPECT_EQ(run["status"], "verified") << run.dump();
        EXPECT_EQ(run["score"], made[id].summary["score"]);
    }
    EXPECT_EQ(body(c.Get("/v1/boards/rr_lb_world_0?top=20"))["players"], kRuns);

    EXPECT_EQ(api.stop(), 0);
    EXPECT_EQ(workersA.stop(), 0);
    EXPECT_EQ(workersB.stop(), 0);
    EXPECT_TRUE(verifiedIn(api.log()).empty()) << "the API process replayed runs";
    const std::multiset<std::int64_t> byA = verifiedIn(workersA.log());
    const std::multiset<std::int64_t> byB = verifiedIn(workersB.log());
    for (std::int64_t id : ids) EXPECT_EQ(byA.count(id) + byB.count(id), 1u) << "run " << id;
    EXPECT_FALSE(byA.empty()) << "one worker process did all the work:\n" << workersB.log();
    EXPECT_FALSE(byB.empty()) << "one worker process did all the work:\n" << workersA.log();
}

TEST_F(PostgresServers, AServerGoesOnAfterItsDatabaseRestarts) {
    if (PostgresCluster::programs().empty()) GTEST_SKIP() << PostgresCluster::kNotInstalled;
    using namespace std::chrono_literals;
    PostgresCluster cluster;
    ServerProcess& server = startOn(cluster.createDatabase(), "1");
    ASSERT_FALSE(HasFailure());
    auto& c = client(server);
    const KeyPair key = registered(c, "Steady");
    const MadeRun first = redrun::testing::recordRun(10, 201);
    const MadeRun later = redrun::testing::recordRun(12, 202);
    auto r = submit(c, key, first.recording, first.summary);
    ASSERT_TRUE(r && r->status == 202) << (r ? r->body : "no answer");
    ASSERT_EQ(settled(c, body(r)["run"])["status"], "verified");

    std::mutex mutex;
    std::vector<int> statuses;  // of the board reads, in order
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        httplib::Client rc("127.0.0.1", server.port());
        rc.set_read_timeout(30, 0);
        while (!stop) {
            auto read = rc.Get("/v1/boards/rr_lb_world_0?top=5&player=" + key.id());
            int status = read ? read->status : -1;
            if (status == 200 && body(read)["players"] != 1) status = -2;  // read back wrong
            std::lock_guard lock(mutex);
            statuses.push_back(status);
        }
    });
    auto readsSince = [&](std::size_t from) {
        std::lock_guard lock(mutex);
        std::size_t ok = 0;
        for (std::size_t i = from; i < statuses.size(); ++i) ok += statuses[i] == 200;
        return ok;
    };
    auto waitFor = [&](auto&& enough) {
        for (auto end = std::chrono::steady_clock::now() + 60s;
             !enough() && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(10ms);
        return enough();
    };
    const bool reading = waitFor([&] { return readsSince(0) >= 20; });
    std::size_t atRestart = 0;
    if (reading) {
        cluster.restart();
        std::lock_guard lock(mutex);
        atRestart = statuses.size();
    }
    const bool back = reading && waitFor([&] { return readsSince(atRestart) >= 20; });
    stop = true;
    reader.join();
    ASSERT_TRUE(reading) << "the board was never read";
    EXPECT_TRUE(back) << "the server did not answer again after the restart";

    std::map<int, int> seen;
    for (int status : statuses) ++seen[status];
    EXPECT_GT(seen[503], 0) << "no read met the restart: the test did not test it";
    seen.erase(200);
    seen.erase(503);
    EXPECT_TRUE(seen.empty()) << "reads answered other than 200 or 503 (-1: none; -2: wrong)";
    engine::LogAudit::open()->claim(engine::LogLevel::Warning, "store unavailable");
    // A worker that looked at the queue in the gap says so; one may not have.
    engine::LogAudit::open()->claim(engine::LogLevel::Warning, "worker 0: ", false);

    // The workers go on too: a run sent now is replayed and ranked.
    auto next = submit(c, key, later.recording, later.summary);
    ASSERT_TRUE(next && next->status == 202) << (next ? next->body : "no answer");
    json run = settled(c, body(next)["run"]);
    EXPECT_EQ(run["status"], "verified") << run.dump();
    EXPECT_EQ(body(c.Get("/health"))["status"], "ok");
    EXPECT_EQ(server.stop(), 0);
}

#endif

}  // namespace
}  // namespace postgres_servers_test
}  // namespace server

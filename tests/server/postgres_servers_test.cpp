// Several server processes around one PostgreSQL, as the service grows past one machine: an
// API process that replays nothing and two processes of workers share one queue, and every
// run it accepted is replayed and verified by exactly one of them.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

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

#endif

}  // namespace
}  // namespace postgres_servers_test
}  // namespace server

// PostgreSQL restarted under load: the calls caught in the gap fail as unavailable, the same
// store serves again once the database is back, and every run it said it stored is there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef REDRUN_SERVER_POSTGRES
#include "server/store/postgres_store.h"
#include "tests/server/support/postgres_cluster.h"
#endif

namespace server::testing {
namespace postgres_restart_test {
namespace {

#ifdef REDRUN_SERVER_POSTGRES

using namespace std::chrono_literals;
using redrun::testing::PostgresCluster;

std::string key(int n) {
    std::string text = std::to_string(n);
    return std::string(64 - text.size(), 'b') + text;
}

// What one thread saw: its calls in order, true for those that succeeded.
struct Calls {
    std::mutex mutex;
    std::vector<bool> outcomes;
    std::size_t atRestart = 0;  // calls made before the restart ended

    void add(bool ok) {
        std::lock_guard lock(mutex);
        outcomes.push_back(ok);
    }
    // Successes in a row at the end.
    std::size_t lastSuccesses() {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (auto it = outcomes.rbegin(); it != outcomes.rend() && *it; ++it) ++n;
        return n;
    }
};

TEST(PostgresRestart, CallsFailInTheGapAndTheSameStoreGoesOnWithNothingLost) {
    if (PostgresCluster::programs().empty()) GTEST_SKIP() << PostgresCluster::kNotInstalled;
    PostgresCluster cluster;
    PostgresStore store(cluster.createDatabase(), 4);

    const std::string board = "rr_lb_world_0";
    constexpr int kRanked = 30;
    for (int p = 0; p < kRanked; ++p) {
        store.putPlayer({key(p), "ranked " + std::to_string(p)});
        std::int64_t id = store.addRun(key(p), "seed-" + std::to_string(p), "{}", "{}", 100).id;
        ASSERT_TRUE(store.claimQueued("seeder", 100, 200));
        store.verify(id, board, 1000 - p, 0, "died");
    }

    constexpr int kReaders = 2, kWriters = 2;
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Calls>> calls;
    for (int t = 0; t < kReaders + kWriters; ++t) calls.push_back(std::make_unique<Calls>());
    std::vector<std::string> otherFaults;
    std::mutex faultMutex;
    // Each writer's runs that addRun returned, digest to id.
    std::vector<std::map<std::string, std::int64_t>> stored(kWriters);
    std::vector<std::string> unfinished(kWriters);  // a resend the stop cut short

    auto guarded = [&](Calls& mine, auto&& call) {
        try {
            call();
            mine.add(true);
        } catch (const StoreUnavailable&) {
            mine.add(false);
        } catch (const std::exception& e) {
            std::lock_guard lock(faultMutex);
            otherFaults.push_back(e.what());
            mine.add(false);
        }
    };

    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            while (!stop) {
                guarded(*calls[r], [&] {
                    auto top = store.top(board, 10);
                    auto mine = store.entry(board, key(kRanked - 1));
                    if (top.size() != 10 || top[0].player != key(0) || !mine ||
                        mine->rank != kRanked || store.rankedPlayers(board) != kRanked)
                        throw std::runtime_error("the board read back wrong");
                });
            }
        });
    }
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            const std::string player = key(100 + w);
            for (int n = 0; !stop; ++n) {
                const std::string digest = "w" + std::to_string(w) + "-" + std::to_string(n);
                // A submission the store could not take is sent again, as a client would: it
                // may have been committed before the connection went, and is found by its
                // digest then.
                bool done = false;
                while (!done && !stop) {
                    guarded(*calls[kReaders + w], [&] {
                        store.putPlayer({player, "writer"});
                        stored[w][digest] = store.addRun(player, digest, "{}", "{}", 500).id;
                        done = true;
                    });
                    if (!done) std::this_thread::sleep_for(5ms);
                }
                if (!done) unfinished[w] = digest;
            }
        });
    }

    auto waitFor = [&](auto&& enough) {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!enough() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return enough();
    };
    auto everyThread = [&](std::size_t successesInARow) {
        return [&, successesInARow] {
            for (auto& mine : calls)
                if (mine->lastSuccesses() < successesInARow) return false;
            return true;
        };
    };

    bool warmed = waitFor(everyThread(20));
    if (warmed) {
        cluster.restart();
        for (auto& mine : calls) {
            std::lock_guard lock(mine->mutex);
            mine->atRestart = mine->outcomes.size();
        }
    }
    // Back: every thread succeeds, call after call, on the same store.
    bool recovered = warmed && waitFor([&] {
                         for (auto& mine : calls) {
                             std::lock_guard lock(mine->mutex);
                             if (mine->outcomes.size() < mine->atRestart + 30) return false;
                         }
                         return everyThread(30)();
                     });
    stop = true;
    for (std::thread& thread : threads) thread.join();

    ASSERT_TRUE(warmed) << "the threads never got going";
    EXPECT_TRUE(recovered) << "the store did not serve again after the restart";
    EXPECT_TRUE(otherFaults.empty()) << otherFaults.front();
    std::size_t failed = 0;
    for (auto& mine : calls)
        for (bool ok : mine->outcomes) failed += ok ? 0 : 1;
    EXPECT_GT(failed, 0u) << "no call met the restart: the test did not test it";

    // Nothing it committed is gone, and nothing was stored twice.
    EXPECT_EQ(store.rankedPlayers(board), kRanked);
    for (int w = 0; w < kWriters; ++w) {
        if (!unfinished[w].empty())
            stored[w][unfinished[w]] =
                store.addRun(key(100 + w), unfinished[w], "{}", "{}", 500).id;
        ASSERT_GT(stored[w].size(), 0u);
        for (const auto& [digest, id] : stored[w]) {
            auto run = store.run(id);
            ASSERT_TRUE(run) << digest;
            EXPECT_EQ(run->digest, digest);
        }
        EXPECT_EQ(store.submissionsSince(key(100 + w), 0),
                  static_cast<std::int64_t>(stored[w].size()));
    }
    EXPECT_TRUE(store.healthy());
}

#endif

}  // namespace
}  // namespace postgres_restart_test
}  // namespace server::testing

// One set of cases over the Store interface, run against every store the server can keep its
// data in: what the API and the workers rely on holds whichever database is behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <filesystem>

#include "server/store/sqlite_store.h"

#ifdef REDRUN_SERVER_POSTGRES
#include "server/store/postgres_store.h"
#include "tests/server/support/postgres_cluster.h"
#endif

namespace server::testing {
namespace store_conformance_test {
namespace {

#ifdef REDRUN_SERVER_POSTGRES
using redrun::testing::PostgresCluster;
#endif

// A key as the API writes one: 64 hex, told apart by its last digits.
std::string key(int n) {
    // Pads on the left to 64 characters: 12 becomes 62 times 'a' followed by "12". As 'a' is a hex
    // digit but no decimal one, the number can be read back from the key, which one case below
    // does. n must not be negative.
    std::string text = std::to_string(n);
    return std::string(64 - text.size(), 'a') + text;
}

// Each case starts on an empty store: a new SQLite folder, or a new database of one cluster
// kept for the whole suite.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
#ifdef REDRUN_SERVER_POSTGRES
    // Starts the cluster once, because a new database per case is enough to give each an empty
    // store. Without the programs it leaves cluster_ null, and SetUp skips the PostgreSQL cases.
    static void SetUpTestSuite() {
        if (PostgresCluster::programs().empty()) return;
        try {
            cluster_ = std::make_unique<PostgresCluster>();
        } catch (const std::exception& e) {
            // The failure is kept and not thrown on, so the SQLite cases still run and each
            // PostgreSQL case reports the cause in SetUp.
            clusterFailure_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        // Ends the cluster with the suite instead of leaving it to the destruction of statics at
        // program exit.
        cluster_.reset();
    }
#endif

    void SetUp() override {
        if (GetParam() == "sqlite") {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "redrun-store-XXXXXX").string();
            // mkdtemp writes the final name over the X's, so it needs the string's own writable
            // buffer, and it returns null on failure.
            ASSERT_TRUE(mkdtemp(pattern.data()));
            // Set only once the folder exists, so TearDown removes nothing that this case did not
            // create.
            folder_ = pattern;
            store_ = std::make_unique<SqliteStore>(folder_);
        }
#ifdef REDRUN_SERVER_POSTGRES
        if (GetParam() == "postgres") {
            // This has to come before the check of cluster_, which is null in this case too and
            // would turn a skip into a failure.
            if (PostgresCluster::programs().empty()) GTEST_SKIP() << PostgresCluster::kNotInstalled;
            ASSERT_TRUE(cluster_) << "the PostgreSQL cluster did not start: " << clusterFailure_;
            store_ = std::make_unique<PostgresStore>(cluster_->createDatabase());
        }
#endif
        // Catches a parameter that neither branch knows. A fatal failure in SetUp keeps the test
        // body from running, so the cases can use store_ without checking it.
        ASSERT_TRUE(store_);
    }
    void TearDown() override {
        // The store is destroyed first, so that its files are no longer in use when the folder is
        // removed.
        store_.reset();
        std::error_code ec;
        // folder_ stays empty for PostgreSQL. The error_code form keeps a failed removal from
        // throwing out of the teardown.
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    // A registered player with a queued run of its own; the run's id.
    std::int64_t queuedRun(int player, const std::string& digest, std::int64_t at = 1000) {
        // The player is put in before the run that names it. Doing so again for the same number
        // merely sets the same name, so a case may queue several runs for one player.
        store_->putPlayer({key(player), "player " + std::to_string(player)});
        return store_->addRun(key(player), digest, "{\"frames\":[]}", "{\"score\":1}", at).id;
    }

    // A verified run of `player` on `board`, as a worker ends one.
    std::int64_t verifiedRun(int player, const std::string& board, int score) {
        // The counter gives each call a digest of its own; a repeated one would make addRun return
        // the earlier run instead of a new one.
        std::int64_t id = queuedRun(player, "digest-" + std::to_string(++digests_));
        // The queue hands out its oldest run, so this helper needs a queue with no other claimable
        // run in it; otherwise the id check below fails.
        auto claimed = store_->claimQueued("worker", 1000, 2000);
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns an id.
        EXPECT_TRUE(claimed && claimed->id == id);
        store_->verify(id, board, score, score / 10, "died");
        return id;
    }

#ifdef REDRUN_SERVER_POSTGRES
    // Static because GoogleTest builds a new fixture object for every case, while the cluster has
    // to outlive them all.
    static std::unique_ptr<PostgresCluster> cluster_;
    static std::string clusterFailure_;
#endif
    std::filesystem::path folder_;
    std::unique_ptr<Store> store_;
    // Starts again at 0 for every case, which cannot clash because the store is new as well.
    int digests_ = 0;
};

#ifdef REDRUN_SERVER_POSTGRES
std::unique_ptr<PostgresCluster> StoreTest::cluster_;
std::string StoreTest::clusterFailure_;
#endif

TEST_P(StoreTest, PlayersAreAddedOnceAndRenamed) {
    EXPECT_FALSE(store_->player(key(1)));
    // The result tells an added player, true, from one that was already there and has only been
    // renamed, false.
    EXPECT_TRUE(store_->putPlayer({key(1), "Ada"}));
    EXPECT_TRUE(store_->putPlayer({key(2), "Ada"}));  // names need not be unique
    EXPECT_FALSE(store_->putPlayer({key(1), "Ada Lovelace ✓"}));
    auto kept = store_->player(key(1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->key, key(1));
    EXPECT_EQ(kept->name, "Ada Lovelace ✓");
    EXPECT_EQ(store_->player(key(2))->name, "Ada");
}

TEST_P(StoreTest, ANonceIsUsedOncePerPlayer) {
    store_->putPlayer({key(1), "one"});
    store_->putPlayer({key(2), "two"});
    const std::string nonce = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(store_->useNonce(key(1), nonce, 1000, 700));
    // The same nonce is refused to the same key a moment later, but the next line accepts it from
    // another key: uniqueness holds for the pair.
    EXPECT_FALSE(store_->useNonce(key(1), nonce, 1001, 701));
    EXPECT_TRUE(store_->useNonce(key(2), nonce, 1002, 702));
    EXPECT_TRUE(store_->useNonce(key(1), "ffffffffffffffffffffffffffffffff", 1003, 703));
}

TEST_P(StoreTest, ARunIsStoredOncePerDigestAndCounted) {
    store_->putPlayer({key(1), "one"});
    store_->putPlayer({key(2), "two"});
    RunRecord first = store_->addRun(key(1), "d1", "{\"seed\":7}", "{\"score\":40}", 1000);
    EXPECT_GT(first.id, 0);
    EXPECT_EQ(first.player, key(1));
    EXPECT_EQ(first.status, RunStatus::Queued);
    EXPECT_EQ(first.digest, "d1");
    EXPECT_EQ(first.recording, "{\"seed\":7}");
    EXPECT_EQ(first.claimed, "{\"score\":40}");
    // What a verdict would fill in has to be unset, and not zero or empty text, while the run is
    // queued.
    EXPECT_FALSE(first.board || first.reason || first.score || first.coins || first.ended);

    // The same recording again, by its owner or by another key: the stored run comes back.
    for (const std::string& by : {key(1), key(2)}) {
        // The contents differ from the first call on purpose: only if the stored run comes back
        // does the recording below still say seed 7.
        RunRecord again = store_->addRun(by, "d1", "{\"seed\":8}", "{\"score\":99}", 1500);
        EXPECT_EQ(again.id, first.id);
        EXPECT_EQ(again.player, key(1));
        EXPECT_EQ(again.recording, "{\"seed\":7}");
    }
    RunRecord second = store_->addRun(key(1), "d2", "{}", "{}", 2000);
    EXPECT_GT(second.id, first.id);

    EXPECT_EQ(store_->run(first.id)->digest, "d1");
    EXPECT_FALSE(store_->run(second.id + 100));
    // The start time is inclusive. Runs were stored at 1000 and 2000, so asking from 1000 gives 2,
    // from 1001 gives 1 and from 2001 gives 0. The resends at 1500 add nothing.
    EXPECT_EQ(store_->submissionsSince(key(1), 1000), 2);
    EXPECT_EQ(store_->submissionsSince(key(1), 1001), 1);
    EXPECT_EQ(store_->submissionsSince(key(1), 2001), 0);
    // Key 2 did send a recording, but it got back a run of key 1, so nothing is counted against
    // key 2.
    EXPECT_EQ(store_->submissionsSince(key(2), 0), 0);
}

TEST_P(StoreTest, TheQueueGivesTheOldestUnclaimedRunAndClaimsThatRanOutAgain) {
    EXPECT_FALSE(store_->claimQueued("w1", 1000, 1060));
    // All three are queued with the same time, so the order expected below can only come from the
    // order in which they were added.
    std::int64_t a = queuedRun(1, "a");
    std::int64_t b = queuedRun(1, "b");
    std::int64_t c = queuedRun(2, "c");

    auto first = store_->claimQueued("w1", 1000, 1060);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, a);
    EXPECT_EQ(first->recording, "{\"frames\":[]}");
    EXPECT_EQ(store_->claimQueued("w2", 1001, 1061)->id, b);
    EXPECT_EQ(store_->claimQueued("w2", 1002, 1062)->id, c);
    EXPECT_FALSE(store_->claimQueued("w3", 1060, 1120));  // all held, to their last second

    // w1 was killed mid-replay: once its claim has run out, its run is claimed again.
    auto again = store_->claimQueued("w3", 1061, 1121);
    ASSERT_TRUE(again);
    // At 1061 the claim on a, held to 1060, has run out, while those on b and c, held to 1061 and
    // 1062, have not; so a is the only candidate.
    EXPECT_EQ(again->id, a);
    // A claim does not change the status, which is why a run whose worker died needs no repair
    // before it is handed out again.
    EXPECT_EQ(again->status, RunStatus::Queued);

    // Ended runs leave the queue for good, whatever their claims said.
    store_->verify(a, "rr_lb_world_0", 10, 1, "died");
    store_->refuse(b, "summary-mismatch");
    // By 5000 every claim has run out, so a and b would come first if having ended did not take
    // them off the queue.
    EXPECT_EQ(store_->claimQueued("w4", 5000, 5060)->id, c);
    store_->refuse(c, "other-scenes");
    EXPECT_FALSE(store_->claimQueued("w4", 9000, 9060));
}

TEST_P(StoreTest, TwoWorkersAtOnceNeverClaimOneRunTwice) {
    constexpr int kRuns = 120;
    store_->putPlayer({key(1), "one"});
    for (int i = 0; i < kRuns; ++i)
        store_->addRun(key(1), "digest-" + std::to_string(i), "{}", "{}", 1000 + i);

    // Guards the list of ids only. The store is called outside the lock, so that the claims really
    // compete.
    std::mutex mutex;
    std::vector<std::int64_t> claimed;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            std::string name = "worker-" + std::to_string(w);
            // Every claim is made at 2000 and holds to 3000, so none runs out during the test and
            // a run that appears twice was given out twice.
            while (auto run = store_->claimQueued(name, 2000, 3000)) {
                std::lock_guard lock(mutex);
                claimed.push_back(run->id);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    std::set<std::int64_t> distinct(claimed.begin(), claimed.end());
    EXPECT_EQ(claimed.size(), distinct.size()) << "a run was claimed twice";
    // Together with the check above, this shows that each of the 120 runs was claimed exactly once
    // and none was left behind.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kRuns));
}

// Workers end runs at once, many of them of the same players and scores: each player keeps
// their best, counted once, and the board stays in order.
TEST_P(StoreTest, WorkersVerifyingAtOnceKeepEachPlayersBestAndTheCount) {
    const std::string board = "rr_lb_world_2";
    constexpr int kPlayers = 30, kRuns = 150;
    std::map<int, int> bestOf;
    for (int p = 0; p < kPlayers; ++p) store_->putPlayer({key(p), "player " + std::to_string(p)});
    for (int i = 0; i < kRuns; ++i) {
        // Each player gets five runs. Player 0 has runs 0, 30, 60, 90 and 120 with scores 0, 3, 6,
        // 9 and 12, so 12 is the best expected for them.
        const int player = i % kPlayers, score = (i * 37) % 41;
        // The score travels as the claimed text, from which the worker threads read it back with
        // std::stoi.
        store_->addRun(key(player), "at-once-" + std::to_string(i), "{}", std::to_string(score),
                       1000 + i);
        bestOf[player] = std::max(bestOf.count(player) ? bestOf[player] : 0, score);
    }
    std::vector<std::thread> workers;
    std::atomic<int> faults{0};
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            // An exception that leaves a thread's function ends the whole process, so it is caught
            // here and turned into a test failure.
            try {
                while (auto run = store_->claimQueued("w" + std::to_string(w), 2000, 3000))
                    store_->verify(run->id, board, std::stoi(run->claimed), 0, "died");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++faults;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    ASSERT_EQ(faults, 0);

    EXPECT_EQ(store_->rankedPlayers(board), kPlayers);
    std::vector<BoardEntry> all = store_->top(board, 100);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kPlayers));
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Undoes key(): the number starts at the first character that is not the padding 'a'.
        const int player = std::stoi(all[i].player.substr(all[i].player.find_first_not_of('a')));
        EXPECT_EQ(all[i].score, bestOf[player]) << "player " << player;
        // Equal scores are allowed next to each other. Their order depends on which thread
        // verified first, so it is not checked here.
        if (i > 0) EXPECT_GE(all[i - 1].score, all[i].score);
        EXPECT_EQ(store_->entry(board, all[i].player)->rank, all[i].rank);
    }
}

TEST_P(StoreTest, AVerifiedRunReplacesThePlayersBestOnlyWhenBetter) {
    const std::string board = "rr_lb_world_0";
    std::int64_t first = verifiedRun(1, board, 500);
    auto run = store_->run(first);
    EXPECT_EQ(run->status, RunStatus::Verified);
    EXPECT_EQ(run->board, board);
    EXPECT_EQ(run->score, 500);
    EXPECT_EQ(run->coins, 50);
    EXPECT_EQ(run->ended, "died");
    EXPECT_FALSE(run->reason);
    // The board refers to the run behind the score, which is how the checks below tell a kept best
    // from a replaced one even when the scores are equal.
    EXPECT_EQ(store_->entry(board, key(1))->run, first);

    verifiedRun(1, board, 400);  // worse
    verifiedRun(1, board, 500);  // a tie: the earlier stays
    EXPECT_EQ(store_->entry(board, key(1))->run, first);
    EXPECT_EQ(store_->entry(board, key(1))->score, 500);

    // One point more is the smallest improvement, and it has to replace the run as well as the
    // score.
    std::int64_t better = verifiedRun(1, board, 501);
    EXPECT_EQ(store_->entry(board, key(1))->run, better);
    EXPECT_EQ(store_->entry(board, key(1))->score, 501);
    // Four runs were verified on this board, but it counts players and not runs.
    EXPECT_EQ(store_->rankedPlayers(board), 1);

    // Another board's best is the player's own, beside this one.
    verifiedRun(1, "rr_lb_world_2", 90);
    EXPECT_EQ(store_->entry(board, key(1))->score, 501);
    EXPECT_EQ(store_->rankedPlayers("rr_lb_world_2"), 1);
}

TEST_P(StoreTest, ARefusedRunKeepsItsReasonAndIsNeverRanked) {
    std::int64_t id = queuedRun(1, "cheat");
    ASSERT_TRUE(store_->claimQueued("w", 1000, 1060));
    store_->refuse(id, "summary-mismatch");
    // A worker whose claim ran out and that ends the run late changes nothing.
    store_->verify(id, "rr_lb_world_0", 99999, 1, "died");

    auto run = store_->run(id);
    EXPECT_EQ(run->status, RunStatus::Refused);
    EXPECT_EQ(run->reason, "summary-mismatch");
    // The late verify passed 99999; none of it may show on the run, on the board or among the
    // player's bests.
    EXPECT_FALSE(run->score);
    EXPECT_FALSE(store_->entry("rr_lb_world_0", key(1)));
    EXPECT_EQ(store_->rankedPlayers("rr_lb_world_0"), 0);
    EXPECT_TRUE(store_->bests(key(1)).empty());
}

TEST_P(StoreTest, BoardsRankByScoreThenByVerificationOrder) {
    const std::string board = "rr_lb_world_0";
    // Verified in this order; players 3 and 5 tie with 2 and 4, each after them.
    const std::vector<std::pair<int, int>> verified = {
        {1, 300}, {2, 900}, {3, 900}, {4, 100}, {5, 100}, {6, 1200}, {7, 50},
    };
    // The helper ends one run before it queues the next, so the order of this list is the order of
    // verification that breaks ties.
    for (auto [player, score] : verified) verifiedRun(player, board, score);
    verifiedRun(8, "rr_lb_world_2", 5000);  // another board counts apart

    const std::vector<std::pair<int, int>> expected = {
        // rank order: player, score
        {6, 1200}, {2, 900}, {3, 900}, {1, 300}, {4, 100}, {5, 100}, {7, 50},
    };
    // Player 8 has a verified run too, but on the other board, so the count here is 7.
    EXPECT_EQ(store_->rankedPlayers(board), 7);
    std::vector<BoardEntry> all = store_->top(board, 100);
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("rank " + std::to_string(i + 1));
        EXPECT_EQ(all[i].rank, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(all[i].player, key(expected[i].first));
        EXPECT_EQ(all[i].name, "player " + std::to_string(expected[i].first));
        EXPECT_EQ(all[i].score, expected[i].second);
        EXPECT_EQ(store_->run(all[i].run)->player, all[i].player);

        // A single entry is looked up on its own and must give the same rank and run as the full
        // list, ties included.
        auto alone = store_->entry(board, all[i].player);
        ASSERT_TRUE(alone);
        EXPECT_EQ(alone->rank, all[i].rank);
        EXPECT_EQ(alone->run, all[i].run);
    }
    ASSERT_EQ(store_->top(board, 2).size(), 2u);
    EXPECT_EQ(store_->top(board, 2)[1].player, key(2));

    // Around a player, clipped at both ends of the board.
    std::vector<BoardEntry> around = store_->ranks(board, 3, 5);
    // Both ends are included: ranks 3 to 5 are players 3, 1 and 4.
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(around[0].rank, 3);
    EXPECT_EQ(around[0].player, key(3));
    EXPECT_EQ(around[2].player, key(4));
    // Ranks start at 1, so a range from -2 to 1 is cut down to the first row; 6 to 20 below is cut
    // to ranks 6 and 7.
    EXPECT_EQ(store_->ranks(board, -2, 1).size(), 1u);
    EXPECT_EQ(store_->ranks(board, -2, 1)[0].rank, 1);
    EXPECT_EQ(store_->ranks(board, 6, 20).size(), 2u);
    // The board ends at rank 7, so a range that starts past it is empty and not an error.
    EXPECT_TRUE(store_->ranks(board, 8, 20).empty());
    EXPECT_FALSE(store_->entry(board, key(8)));
    EXPECT_EQ(store_->rankedPlayers("rr_lb_nowhere"), 0);
    EXPECT_TRUE(store_->top("rr_lb_nowhere", 10).empty());

    // A player's bests, a board at a time, each with its rank there.
    verifiedRun(3, "rr_lb_world_2", 7000);
    std::vector<BoardEntry> bests = store_->bests(key(3));
    ASSERT_EQ(bests.size(), 2u);
    EXPECT_EQ(bests[0].board, board);
    EXPECT_EQ(bests[1].board, "rr_lb_world_2");
    EXPECT_EQ(bests[0].rank, 3);
    EXPECT_EQ(bests[0].score, 900);
    // The 7000 just verified beats player 8's 5000 on that board, while the same player stays
    // third on the first one.
    EXPECT_EQ(bests[1].rank, 1);
    EXPECT_EQ(bests[1].score, 7000);
    EXPECT_EQ(store_->run(bests[1].run)->board, "rr_lb_world_2");
}

// Past the first few hundred ranks a store may find a page another way than from the top; the
// order is the same: many players share a score, and some improve after the others.
TEST_P(StoreTest, DeepPagesOfALargeBoardKeepTheOrder) {
    const std::string board = "rr_lb_world_0";
    constexpr int kPlayers = 620;
    std::vector<std::pair<int, int>> verifications;  // player, score, in order
    // 53 scores from 0 to 5,044, shared by a dozen players each, and later bests up to 5,723.
    for (int p = 0; p < kPlayers; ++p) verifications.push_back({p, (p * 7919) % 53 * 97});
    // Every fifth player gets a second run, 124 in all. Player 5 rises from 388 to 3,395, while
    // player 60 gets 0 and keeps 4,656, so both a replaced and a kept best occur.
    for (int p = 0; p < kPlayers; p += 5) verifications.push_back({p, (p * 31) % 60 * 97});

    // The test's own model of the board: order is the index in the list of verifications and
    // decides between equal scores.
    struct Best {
        int score, order;
    };
    std::map<int, Best> bestOf;
    for (int p = 0; p < kPlayers; ++p) store_->putPlayer({key(p), "player " + std::to_string(p)});
    for (int i = 0; i < static_cast<int>(verifications.size()); ++i) {
        auto [player, score] = verifications[i];
        std::int64_t id =
            store_->addRun(key(player), "deep-" + std::to_string(i), "{}", "{}", 1000).id;
        // The run is verified straight from the queue, without a claim before it.
        store_->verify(id, board, score, 0, "died");
        auto it = bestOf.find(player);
        // Strictly greater, so a tie keeps the earlier position, as the store is expected to do.
        if (it == bestOf.end() || score > it->second.score) bestOf[player] = {score, i};
    }
    std::vector<int> order;
    for (const auto& [player, best] : bestOf) order.push_back(player);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Best &x = bestOf[a], &y = bestOf[b];
        // Higher scores come first, then the earlier verification. No two players share an index,
        // so exactly one order is right.
        return x.score != y.score ? x.score > y.score : x.order < y.order;
    });

    EXPECT_EQ(store_->rankedPlayers(board), kPlayers);
    // The pages cover the top, a stretch across rank 500, a single row, one that runs over the end
    // and one with only the last row in range.
    for (auto [from, to] : {std::pair{1, 12}, {490, 515}, {501, 501}, {600, 640}, {620, 700}}) {
        SCOPED_TRACE("ranks " + std::to_string(from) + " to " + std::to_string(to));
        std::vector<BoardEntry> page = store_->ranks(board, from, to);
        // The page is clipped to the 620 players: 600 to 640 gives 21 rows, and 620 to 700 gives
        // one.
        ASSERT_EQ(page.size(), static_cast<std::size_t>(std::min(to, kPlayers) - from + 1));
        for (std::size_t i = 0; i < page.size(); ++i) {
            // Ranks count from 1 and the vector from 0, hence the -1.
            const int player = order[from - 1 + i];
            EXPECT_EQ(page[i].rank, from + static_cast<std::int64_t>(i));
            EXPECT_EQ(page[i].player, key(player));
            EXPECT_EQ(page[i].score, bestOf[player].score);
        }
    }
    EXPECT_TRUE(store_->ranks(board, 621, 630).empty());
    for (int rank : {1, 2, 300, 499, 500, 501, 557, 619, 620})
        EXPECT_EQ(store_->entry(board, key(order[rank - 1]))->rank, rank) << "rank " << rank;
}

TEST_P(StoreTest, ProgressIsAUnionOfUnlocksAndTheLargestCountOfEachEvent) {
    store_->putPlayer({key(1), "one"});
    store_->putPlayer({key(2), "two"});
    EXPECT_TRUE(store_->progress(key(1)).achievements.empty());

    Progress phone = store_->addProgress(key(1), {{"rr_ach_b", "rr_ach_a"}, {{"coins", 40}}});
    // The unlocks were sent as b, a and come back sorted, so the comparison depends on that order.
    EXPECT_EQ(phone.achievements, (std::vector<std::string>{"rr_ach_a", "rr_ach_b"}));
    // A second device knows less of one event, more of another, and one unlock more.
    Progress desktop =
        store_->addProgress(key(1), {{"rr_ach_a", "rr_ach_c"}, {{"coins", 12}, {"jumps", 7}}});
    const Progress expected{{"rr_ach_a", "rr_ach_b", "rr_ach_c"}, {{"coins", 40}, {"jumps", 7}}};
    // What the call returned and what a fresh read gives must both be the merged state.
    for (const Progress& kept : {desktop, store_->progress(key(1))}) {
        EXPECT_EQ(kept.achievements, expected.achievements);
        EXPECT_EQ(kept.events, expected.events);
    }
    // An empty list of unlocks is a valid update, and a count one higher than the stored 40
    // replaces it.
    EXPECT_EQ(store_->addProgress(key(1), {{}, {{"coins", 41}}}).events.at("coins"), 41);
    EXPECT_TRUE(store_->progress(key(2)).achievements.empty());
    EXPECT_TRUE(store_->progress(key(2)).events.empty());
}

TEST_P(StoreTest, IsHealthyWhileTheDatabaseIsThere) {
    EXPECT_TRUE(store_->healthy());
}

#ifdef REDRUN_SERVER_POSTGRES
// The parameter also serves as the suffix of the test name, so it may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });
#else
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });
#endif

}  // namespace
}  // namespace store_conformance_test
}  // namespace server::testing

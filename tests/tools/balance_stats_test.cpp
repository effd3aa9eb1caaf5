// The balance tool's arithmetic on lists whose answers are known by hand.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/balance/balance_stats.h"

namespace balance {
namespace balance_stats_test {
namespace {

TEST(BalanceStats, PercentilesFallBetweenTheNearestRanks) {
    // Unsorted on purpose: 10, 20, ..., 100. Rank of p is p/100 * 9.
    const std::vector<double> tens = {70, 10, 100, 40, 30, 90, 20, 60, 50, 80};
    struct Case {
        double p, expected;
    };
    // Four of the seven cases fall between ranks: p25 has rank 2.25, a quarter of the way from 30
    // to 40, which gives 32.5.
    for (Case c : {Case{0, 10}, Case{10, 19}, Case{25, 32.5}, Case{50, 55}, Case{75, 77.5},
                   Case{90, 91}, Case{100, 100}})
        EXPECT_DOUBLE_EQ(percentile(tens, c.p), c.expected) << "p" << c.p;
    EXPECT_DOUBLE_EQ(percentile({3, 1, 2}, 50), 2);  // an odd count: the middle one
    // With one value each rank is 0, so both neighbours are the same element and p makes no
    // difference.
    EXPECT_DOUBLE_EQ(percentile({7}, 90), 7);
    EXPECT_DOUBLE_EQ(percentile({}, 50), 0);
    EXPECT_DOUBLE_EQ(mean({1, 2, 6}), 3);
}

TEST(BalanceStats, TheTablesCountEachCauseAndSumTheCoins) {
    // Sorted, the survival times are 20, 40, 60, 180, and the rank of p is p/100 * 3. So p10 has
    // rank 0.3 and gives 20 + 0.3 * 20 = 26, and p90 has rank 2.7 and gives 60 + 0.7 * 120 = 144.
    const std::vector<RunResult> runs = {{1, 40, 2, "Enemy", ""},
                                         {2, 60, 5, "Obstacle", ""},
                                         {3, 20, 0, "Enemy", ""},
                                         {4, 180, 9, "alive", ""}};
    const Summary s = summarise(runs);
    EXPECT_DOUBLE_EQ(s.median, 50);
    // The coins sort to 0, 2, 5, 9: the median lies halfway between 2 and 5, and the mean is 16 /
    // 4.
    EXPECT_DOUBLE_EQ(s.coinsMedian, 3.5);
    EXPECT_DOUBLE_EQ(s.coinsMean, 4);
    EXPECT_EQ(s.causes.at("Enemy"), 2);
    EXPECT_EQ(s.causes.at("alive"), 1);

    std::ostringstream out;
    writeTables(out, runs, 2, 180);
    const std::string text = out.str();
    EXPECT_NE(text.find("Scene 2, 4 runs of at most 180.0 s, seeds 1 to 4"), std::string::npos);
    EXPECT_NE(text.find("| | 26.0 | 35.0 | 50.0 | 90.0 | 144.0 |"), std::string::npos) << text;
    EXPECT_NE(text.find("| | 3.5 | 4.0 |"), std::string::npos) << text;
    // The most frequent cause first.
    EXPECT_LT(text.find("| Enemy | 2 |"), text.find("| Obstacle | 1 |")) << text;
    EXPECT_NE(text.find("stayed within its buffer"), std::string::npos) << text;

    std::vector<RunResult> outgrown = runs;
    // Any non-empty text marks the run as outgrown; the table counts such runs and does not print
    // the text.
    outgrown[1].overBuffer = "Launcher: 3 copies for a buffer of 2; ";
    std::ostringstream again;
    writeTables(again, outgrown, 2, 180);
    EXPECT_NE(again.str().find("outgrew its buffer in 1 runs"), std::string::npos) << again.str();
}

}  // namespace
}  // namespace balance_stats_test
}  // namespace balance

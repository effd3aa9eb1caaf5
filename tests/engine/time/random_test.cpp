/*
 * Draws numbers from generators with fixed seeds and checks their bounds, that both ends can come
 * up, and that equal seeds repeat a sequence, so a failure here recurs from run to run.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/time/random.h"

namespace engine {
namespace random_test {
namespace {

TEST(Random, WholeRangesIncludeBothEnds) {
    Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.rangeInt(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    // Equality, not just inclusion: each of the six values must turn up at least once in the 2000
    // draws.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(r.rangeInt(5, 5), 5);
    EXPECT_EQ(r.rangeInt(3, 1) >= 1, true);
}

TEST(Random, RealRangesStayInsideTheirEnds) {
    Random r(7);
    for (int i = 0; i < 2000; ++i) {
        float v = r.range(0.25f, 0.75f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.75f);
        float u = r.unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random a(123), b(123), c(124);
    std::vector<int> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.rangeInt(0, 1000));
        sb.push_back(b.rangeInt(0, 1000));
        sc.push_back(c.rangeInt(0, 1000));
    }
    // Pairwise draws keep the three generators in step.
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
}

}  // namespace
}  // namespace random_test
}  // namespace engine

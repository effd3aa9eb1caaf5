/*
 * Checks a seeded generator through its draws: whole ranges reach both ends, real ranges stay
 * within theirs and a seed fixes the sequence, with constant seeds so that a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/time/random.h"

namespace engine {
namespace random_test {
namespace {

TEST(Random, WholeRangesIncludeBothEndsInEitherOrder) {
    // Reversed ends name the same range: the same values, drawn as from the ends in order.
    struct Case {
        int a, b;
        std::set<int> values;
    };
    const Case cases[] = {
        {-2, 3, {-2, -1, 0, 1, 2, 3}},
        {3, -2, {-2, -1, 0, 1, 2, 3}},
        {3, 1, {1, 2, 3}},
        {5, 5, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        // Both generators share a seed and are drawn once per pass, so they stay in step: for ends
        // 3 and -2 the second is asked for -2 to 3.
        Random r(42), ordered(42);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.rangeInt(c.a, c.b);
            ASSERT_EQ(v, ordered.rangeInt(std::min(c.a, c.b), std::max(c.a, c.b)));
            seen.insert(v);
        }
        // Set equality fails on a missing end as well as on a stray value.
        EXPECT_EQ(seen, c.values);
    }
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
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
}

}  // namespace
}  // namespace random_test
}  // namespace engine

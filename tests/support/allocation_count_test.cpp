// The allocation counter itself: it sees nothing in a loop that keeps to the stack and every
// allocation and free of one that does not, so the tests that hold play to none can trust it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/allocation_count.h"
#include "tests/support/frame_allocations.h"

namespace redrun_testing {
namespace allocation_count_test {
namespace {

// Kept out of the optimiser's reach, so the loops are not folded away. An optimising compiler
// may also leave out an allocation whose memory never escapes (a new and delete in one
// function); storing the block's address here makes each one observable, so they are made.
volatile int sink = 0;
const void* volatile escaped = nullptr;

TEST(AllocationCount, ReadsNothingForABareLoopAndEveryAllocationOfAnAllocatingOne) {
    {
        AllocationsDuring during;
        int sum = 0;
        for (int i = 0; i < 1000; ++i) sum += i;
        sink = sum;
        EXPECT_EQ(during.allocations(), 0u);
        EXPECT_EQ(during.frees(), 0u);
    }
    {
        AllocationsDuring during;
        for (int i = 0; i < 10; ++i) {
            auto p = std::make_unique<int>(i);
            escaped = p.get();
            sink = *p;
        }
        std::vector<int> grown(100, 1);  // one more, alive at the reading
        escaped = grown.data();
        sink = grown[0];
        EXPECT_EQ(during.allocations(), 11u);
        EXPECT_EQ(during.frees(), 10u);
    }
}

TEST(AllocationCount, FrameAllocationsNamesTheFramesThatAllocatedAfterTheWarmUp) {
    FrameAllocations frames(2);
    for (int i = 0; i < 6; ++i)
        frames.frame(i, [&] {
            if (i % 2 != 0) return;
            std::string text(64, 'x');  // past the small-string buffer
            escaped = text.data();
            sink = text[0];
        });
    EXPECT_FALSE(frames.none());
    EXPECT_NE(frames.report().find("frame 2: 1 allocations, 1 frees"), std::string::npos)
        << frames.report();
    EXPECT_NE(frames.report().find("frame 4:"), std::string::npos) << frames.report();
    EXPECT_EQ(frames.report().find("frame 0:"), std::string::npos) << frames.report();
    EXPECT_EQ(frames.report().find("frame 3:"), std::string::npos) << frames.report();

    FrameAllocations quiet(0);
    for (int i = 0; i < 3; ++i) quiet.frame(i, [&] { sink = i; });
    EXPECT_TRUE(quiet.none()) << quiet.report();
}

}  // namespace
}  // namespace allocation_count_test
}  // namespace redrun_testing

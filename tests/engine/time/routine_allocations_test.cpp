// Routine frames are recycled: once as many routines have run at once as ever will, starting
// and finishing more allocates nothing; a frame too large for a recycled block still works.
#include <gtest/gtest.h>

#include <array>

#include "engine/testing/stage.h"
#include "tests/support/allocation_count.h"

namespace engine::testing {
namespace routine_allocations_test {
namespace {

class Counter : public Component {
public:
    int done = 0;

    Routine tick(double seconds) {
        co_await wait(seconds);
        ++done;
    }
    // Its array lives across the wait, so it is in the frame, past a recycled block's size.
    Routine large() {
        std::array<char, 2 * kRoutineFrameBlock> bytes{};
        bytes[0] = 1;
        co_await nextFrame();
        done += bytes[0];
    }
};

TEST(RoutineAllocations, StartingRoutinesAfterTheFirstOnesReusesTheirFrames) {
    Stage stage;
    auto& c = stage.createWith<Counter>("c");
    constexpr int kAtOnce = 8;
    auto round = [&] {
        for (int i = 0; i < kAtOnce; ++i) c.startRoutine(c.tick(0));
        stage.frame();
    };
    round();  // the scheduler's lists and the frames reach their size
    round();
    const std::size_t recycled = recycledRoutineFrames();
    EXPECT_GE(recycled, std::size_t(kAtOnce));

    redrun_testing::AllocationsDuring during;
    for (int r = 0; r < 20; ++r) round();
    EXPECT_EQ(during.allocations(), 0u);
    EXPECT_EQ(during.frees(), 0u);
    EXPECT_EQ(c.done, 22 * kAtOnce);
    EXPECT_EQ(recycledRoutineFrames(), recycled);

    redrun_testing::AllocationsDuring big;
    c.startRoutine(c.large());
    stage.frame();
    EXPECT_EQ(big.allocations(), 1u);  // the large frame, from the heap
    EXPECT_EQ(big.frees(), 1u);        // and back to it, not onto the list
    EXPECT_EQ(recycledRoutineFrames(), recycled);
    EXPECT_EQ(c.done, 22 * kAtOnce + 1);
}

}  // namespace
}  // namespace routine_allocations_test
}  // namespace engine::testing

// Play allocates nothing: two minutes of world 0, restarts included (see the helper).
#include "tests/scenarios/autoplay_allocations.h"

namespace game {
namespace world0_allocations_test {
namespace {

constexpr int kScene = 2;
constexpr int kSeed = 7;
constexpr int kFrames = 2 * 60 * 60;  // two minutes at the fixed step, restarts included

TEST(World0Allocations, TwoMinutesOfAutoplayRunsAllocateNothingAfterEachRunsFirstFrames) {
    testing::expectAutoplayAllocatesNothing(kScene, kSeed, kFrames);
}

}  // namespace
}  // namespace world0_allocations_test
}  // namespace game

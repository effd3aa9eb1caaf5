// Play allocates nothing in world 2: its vertical walls and ring launchers included, two
// minutes of autoplay with restarts (see the helper).
#include "tests/scenarios/autoplay_allocations.h"

namespace game {
namespace world2_allocations_test {
namespace {

constexpr int kScene = 4;
constexpr int kSeed = 7;
constexpr int kFrames = 2 * 60 * 60;  // two minutes at the fixed step, restarts included

TEST(World2Allocations, TwoMinutesOfAutoplayRunsAllocateNothingAfterEachRunsFirstFrames) {
    testing::expectAutoplayAllocatesNothing(kScene, kSeed, kFrames);
}

}  // namespace
}  // namespace world2_allocations_test
}  // namespace game

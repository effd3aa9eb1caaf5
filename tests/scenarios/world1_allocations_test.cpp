// Play allocates nothing in the boss world: the key, the cages, the freed figure, the cagers
// and the boss's hits included, two minutes of autoplay with restarts (see the helper).
#include "tests/scenarios/autoplay_allocations.h"

namespace game {
namespace world1_allocations_test {
namespace {

constexpr int kScene = 3;
constexpr int kSeed = 7;
constexpr int kFrames = 2 * 60 * 60;  // two minutes at the fixed step, restarts included

TEST(World1Allocations, TwoMinutesOfAutoplayRunsAllocateNothingAfterEachRunsFirstFrames) {
    testing::expectAutoplayAllocatesNothing(kScene, kSeed, kFrames);
}

}  // namespace
}  // namespace world1_allocations_test
}  // namespace game

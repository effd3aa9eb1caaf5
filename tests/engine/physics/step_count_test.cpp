// Fixed physics steps out of frames of scaled time: as many as the accumulated time holds,
// none at time scale 0, capped per frame with the time beyond the cap dropped.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/physics/physics_rig.h"

namespace engine::testing {
namespace step_count_test {
namespace {

constexpr float k60 = 1.0f / 60.0f;

struct StepCase {
    const char* name;
    float timeScale;
    std::vector<float> frames;
    std::uint64_t steps;
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, FollowTheAccumulatedScaledTime) {
    const StepCase& c = GetParam();
    Stage stage;
    auto& world = stage.engine().system<PhysicsWorld>();
    stage.clock().setTimeScale(c.timeScale);
    for (float f : c.frames) stage.engine().frame(f);
    EXPECT_EQ(world.stepCount(), c.steps);
}

const StepCase kStepCases[] = {
    {"ThreeSixtiethsMakeTwo", 1, {k60, k60, k60}, 2},
    {"SixSixtiethsMakeFive", 1, std::vector<float>(6, k60), 5},
    {"OneStepLongFrame", 1, {kPhysicsStep}, 1},
    {"HalfSpeedHalvesThem", 0.5f, std::vector<float>(6, k60), 2},
    {"NoneAtTimeScaleZero", 0, std::vector<float>(30, k60), 0},
    {"AHugeFrameIsCapped", 1, {1.0f}, kMaxStepsPerFrame},
    {"TimeBeyondTheCapIsDropped", 1, {1.0f, k60, k60}, kMaxStepsPerFrame + 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Steps, ::testing::ValuesIn(kStepCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace step_count_test
}  // namespace engine::testing

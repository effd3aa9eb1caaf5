// Routines: when waits end, and when routines stop.
#include <gtest/gtest.h>

#include <limits>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace routine_test {
namespace {

// Its routines write down the frame of each resume, so a test can compare exact frames instead of
// only checking that a wait ended.
class Waiter : public Component {
public:
    std::vector<std::uint64_t> resumedAt;  // frame numbers

    Routine waitThenNote(double seconds) {
        co_await wait(seconds);
        resumedAt.push_back(clock().frame());
    }
    Routine everyFrame(int count) {
        for (int i = 0; i < count; ++i) {
            co_await nextFrame();
            resumedAt.push_back(clock().frame());
        }
    }
};

struct WaitCase {
    const char* name;
    double seconds;
    float timeScale;
    // Runs past the expected frame, or long enough to show that no resume comes.
    int framesToRun;
    std::vector<std::uint64_t> expected;  // frames in which the routine resumed
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWait, ResumesInTheFirstLaterFrameThatIsDue) {
    const WaitCase& c = GetParam();
    Stage stage;
    auto& w = stage.createWith<Waiter>("w");
    // Waits are measured in scaled time: 0.5 s is 30 frames at 60 a second, 60 frames at half
    // scale, and never ends at scale 0.
    stage.clock().setTimeScale(c.timeScale);
    w.startRoutine(w.waitThenNote(c.seconds));  // started before frame 1, at time 0
    stage.frames(c.framesToRun);
    EXPECT_EQ(w.resumedAt, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineWait,
    ::testing::Values(
        WaitCase{"ZeroEndsAtTheNextFrame", 0.0, 1, 3, {1}},
        WaitCase{"NegativeEndsAtTheNextFrame", -1.0, 1, 3, {1}},
        WaitCase{
            "NotANumberEndsAtTheNextFrame", std::numeric_limits<double>::quiet_NaN(), 1, 3, {1}},
        WaitCase{"HalfASecondAtSixtyFramesPerSecond", 0.5, 1, 40, {30}},
        WaitCase{"NoProgressAtTimeScaleZero", 0.5, 0, 120, {}},
        WaitCase{"SlowerAtHalfTimeScale", 0.5, 0.5f, 70, {60}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Routine, RunsAtOnceUpToItsFirstWait) {
    Stage stage;
    auto& w = stage.createWith<Waiter>("w");
    bool before = false;
    // The captures live in the lambda object, not in the routine's frame, so the lambda needs a
    // name that outlives the wait.
    auto r = [&]() -> Routine {
        before = true;
        co_await nextFrame();
    };
    w.startRoutine(r());
    EXPECT_TRUE(before);
    w.startRoutine(w.everyFrame(3));
    stage.frames(5);
    // Started before frame 1, it resumes in frames 1 to 3 and ends, so frames 4 and 5 add nothing.
    EXPECT_EQ(w.resumedAt, (std::vector<std::uint64_t>{1, 2, 3}));
}

// Ticks before the earliest wake skip the pass, so a wait begun inside the pass (by a routine
// started there, or by one stopped and started again) must still count.
TEST(Routine, WaitsBegunWhileOthersWaitLongEndOnTime) {
    Stage stage;
    auto& w = stage.createWith<Waiter>("w");
    // Due after 6000 frames, far beyond the 20 run here, so it stays pending throughout and never
    // adds a number.
    w.startRoutine(w.waitThenNote(100));
    // It reads its capture of w after the wait, in frame 6, so this lambda must still exist then.
    auto starter = [&]() -> Routine {
        co_await wait(0.1);                   // frame 6
        w.startRoutine(w.waitThenNote(0.1));  // due in frame 12
    };
    w.startRoutine(starter());
    // Would be due in frame 3; stopped before any frame runs, it must leave no 3 in the result.
    RoutineId shortOne = w.startRoutine(w.waitThenNote(0.05));
    w.stopRoutine(shortOne);
    w.startRoutine(w.waitThenNote(0.25));  // frame 15
    stage.frames(20);
    EXPECT_EQ(w.resumedAt, (std::vector<std::uint64_t>{12, 15}));
}

TEST(Routine, StopsWhenItsObjectIsDeactivatedNotWhenItsComponentIsDisabled) {
    Stage stage;
    auto& w = stage.createWith<Waiter>("w");
    w.startRoutine(w.everyFrame(100));
    stage.frames(2);
    w.setEnabled(false);
    stage.frames(2);
    EXPECT_EQ(w.resumedAt.size(), 4u) << "disabling the component does not stop it";
    // No frame runs between the two calls, so deactivation itself has to end the routine; the
    // count stays at 4 because activating again does not revive it.
    w.object().setActive(false);
    w.object().setActive(true);
    stage.frames(2);
    EXPECT_EQ(w.resumedAt.size(), 4u);
    EXPECT_EQ(stage.engine().routines().count(), 0u);
}

TEST(Routine, StopsWhenItsObjectIsDestroyedAndCanBeStoppedByHand) {
    Stage stage;
    auto& w = stage.createWith<Waiter>("w");
    RoutineId id = w.startRoutine(w.everyFrame(100));
    stage.frame();
    w.stopRoutine(id);
    stage.frame();
    EXPECT_EQ(w.resumedAt.size(), 1u);
    w.startRoutine(w.everyFrame(100));
    // From here the test asks the scheduler for its count and leaves w alone, since its object has
    // been destroyed.
    destroy(w.object());
    stage.frames(3);
    EXPECT_EQ(stage.engine().routines().count(), 0u);
}

TEST(Routine, AnInactiveObjectStartsNone) {
    Stage stage;
    auto& w = stage.createWith<Waiter>("w");
    w.object().setActive(false);
    // A refused start gives back the default id, which is how a caller can tell it from a running
    // routine.
    EXPECT_EQ(w.startRoutine(w.everyFrame(1)), RoutineId{});
    EXPECT_EQ(stage.log().count(LogLevel::Warning, "routine not started"), 1);
    stage.log().expect(LogLevel::Warning, "routine not started");
}

}  // namespace
}  // namespace routine_test
}  // namespace engine::testing

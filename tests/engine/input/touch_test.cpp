// The first touch per frame: phases, positions with y up, one finger only.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace touch_test {
namespace {

// Feeds presses, moves and releases into a Stage and checks which single touch each frame then
// reports. Input arrives either as a TouchScript played over time or as direct calls between
// frames. The watch helper runs the frames and stores each touch as a comparable snapshot, so a
// test can compare a whole sequence, with nullopt for frames without a touch.
struct Seen {
    TouchPhase phase;
    Vec2 position;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << enumName(s.phase) << "(" << s.position.x << "," << s.position.y << ")";
    }
};

// Runs frames and writes down the touch each one saw ("none" as nullopt).
std::vector<std::optional<Seen>> watch(Stage& stage, int frames) {
    std::vector<std::optional<Seen>> out;
    for (int i = 0; i < frames; ++i) {
        stage.frame();
        const auto& t = stage.input().firstTouch();
        out.push_back(t ? std::optional<Seen>(Seen{t->phase, t->position}) : std::nullopt);
    }
    return out;
}

// One frame in seconds, so a script time of n * kFrame shows up at index n of what watch returns.
constexpr double kFrame = 1.0 / 60.0;

TEST(Touch, AScriptedDragGoesThroughEveryPhase) {
    Stage stage;
    TouchScript script;
    // Nothing happens at 3 and 4 * kFrame, so those frames report Stationary at the last position.
    // The release at 5 * kFrame gives Ended at index 5.
    script.press(0, {100, 200})
        .move(kFrame, {110, 200})
        .move(2 * kFrame, {130, 180})
        .release(5 * kFrame);
    stage.play(script);
    auto seen = watch(stage, 8);
    std::vector<std::optional<Seen>> expected = {Seen{TouchPhase::Began, {100, 200}},
                                                 Seen{TouchPhase::Moved, {110, 200}},
                                                 Seen{TouchPhase::Moved, {130, 180}},
                                                 Seen{TouchPhase::Stationary, {130, 180}},
                                                 Seen{TouchPhase::Stationary, {130, 180}},
                                                 Seen{TouchPhase::Ended, {130, 180}},
                                                 std::nullopt,
                                                 std::nullopt};
    EXPECT_EQ(seen, expected);
}

TEST(Touch, ATapWithinOneFrameIsSeenAsBeganThenEnded) {
    Stage stage;
    stage.frame();
    // All three calls fall between two frames. The first frame still reports the press at {5,5},
    // and the move to {6,5} shows only with the Ended one frame later.
    stage.input().press({5, 5});
    stage.input().move({6, 5});
    stage.input().release();
    auto seen = watch(stage, 3);
    EXPECT_EQ(seen[0], (Seen{TouchPhase::Began, {5, 5}}));
    EXPECT_EQ(seen[1], (Seen{TouchPhase::Ended, {6, 5}}));
    EXPECT_EQ(seen[2], std::nullopt);
}

TEST(Touch, ASecondFingerIsIgnored) {
    Stage stage;
    Input& in = stage.input();
    in.press({10, 10}, 1);
    stage.frame();
    in.press({500, 500}, 2);
    in.move({520, 520}, 2);
    in.move({12, 10}, 1);
    // Releasing finger 2 must not end finger 1, which goes on as Stationary in the second watched
    // frame.
    in.release(2);
    auto seen = watch(stage, 2);
    EXPECT_EQ(seen[0], (Seen{TouchPhase::Moved, {12, 10}}));
    EXPECT_EQ(seen[1], (Seen{TouchPhase::Stationary, {12, 10}}));
    EXPECT_EQ(in.touch().fingerId, 1);
}

TEST(Touch, CancelEndsTheTouchAndScriptsRunWhilePaused) {
    Stage stage;
    stage.clock().setTimeScale(0);  // touches follow unscaled time
    stage.play(TouchScript().press(0, {1, 2}).cancel(kFrame));
    auto seen = watch(stage, 3);
    EXPECT_EQ(seen[0], (Seen{TouchPhase::Began, {1, 2}}));
    // The cancel gives no position, so the touch ends where it was last seen.
    EXPECT_EQ(seen[1], (Seen{TouchPhase::Cancelled, {1, 2}}));
    EXPECT_EQ(seen[2], std::nullopt);
}

TEST(Touch, DeltaIsTheMoveSinceTheLastFrame) {
    Stage stage;
    stage.input().press({0, 0});
    stage.frame();
    stage.input().move({3, 4});
    stage.input().move({7, 9});
    stage.frame();
    // Both moves add up from {0,0}; the last one alone would give {4,5}.
    EXPECT_EQ(stage.input().touch().deltaPosition, (Vec2{7, 9}));
}

}  // namespace
}  // namespace touch_test
}  // namespace engine::testing

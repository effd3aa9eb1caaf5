// Straight-line travel and the factory of its directions.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "game/hazards/move_in_direction.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace move_in_direction_test {
namespace {

using engine::Vec3;
using engine::testing::Stage;

TEST(MoveInDirection, SetupMovesTheLocalPositionEachFrameUntilDisabled) {
    Stage stage;
    testing::startQuietGameIn(stage, 2);
    stage.frame();
    // A multiplier other than 1 shows that the travel is scaled by the game speed.
    Score::instance()->timeMultiplier = 0.5f;
    auto& parent = stage.createObject("Parent");
    // The offset parent separates local from world coordinates: the mover's local (1, 1) is (4, 5)
    // in the world, so code that wrote the world position would fail the checks below.
    parent.placement().setPosition({3, 4, 0});
    auto& mover = stage.createWith<MoveInDirection>("Wall");
    mover.object().setParent(&parent, false);
    mover.placement().setLocalPosition({1, 1, 0});

    stage.frame();
    EXPECT_EQ(mover.placement().localPosition(), (Vec3{1, 1, 0}));  // inert before Setup

    mover.Setup(Direction::Up, 2);
    EXPECT_EQ(mover.direction, Direction::Up);
    EXPECT_EQ(mover.distancePerSecond, 2);
    // Distance per second times frame time times game speed. With a frame of 1/60 s that is 2 / 60
    // * 0.5, or 1/60 of a unit per frame.
    const float step = 2 * stage.clock().step() * 0.5f;
    for (int i = 1; i <= 3; ++i) {
        stage.frame();
        Vec3 at = mover.placement().localPosition();
        EXPECT_FLOAT_EQ(at.x, 1);
        // Measured from the starting point and not from the previous frame, so a skipped first
        // frame or a double step shows up at once.
        EXPECT_NEAR(at.y, 1 + float(i) * step, 1e-6f);
    }

    // Switching off drops the movement for good: switching on again does not resume it, and only a
    // new Setup call sets the object going.
    mover.object().setActive(false);
    mover.object().setActive(true);
    const Vec3 rest = mover.placement().localPosition();
    stage.frames(3);
    EXPECT_EQ(mover.placement().localPosition(), rest);
    mover.Setup(Direction::Left, 1);
    stage.frame();
    EXPECT_LT(mover.placement().localPosition().x, rest.x);
}

TEST(MovementDirectionFactory, MakesAUnitDirectionForEachOfTheFourAndNoneOtherwise) {
    struct Case {
        int value;
        bool made;
        Vec3 direction;
    };
    // The four valid values stand for left, up, right and down. 0 and 150 match no direction, one
    // below the range and one between two valid values, and must give a null result instead of a
    // nearby direction.
    for (const Case& c :
         {Case{1, true, {-1, 0, 0}}, Case{100, true, {0, 1, 0}}, Case{200, true, {1, 0, 0}},
          Case{300, true, {0, -1, 0}}, Case{0, false, {}}, Case{150, false, {}}}) {
        auto made = MovementDirectionFactory().Make(static_cast<Direction>(c.value), 3);
        ASSERT_EQ(made != nullptr, c.made) << c.value;
        if (!made) continue;
        // The factory's return type does not offer the direction and speed, so the concrete class
        // is needed to read them.
        auto* impl = dynamic_cast<MoveDirectionImpl*>(made.get());
        ASSERT_TRUE(impl);
        EXPECT_EQ(impl->direction(), c.direction) << c.value;
        EXPECT_EQ(impl->speed(), 3);
    }
}

}  // namespace
}  // namespace move_in_direction_test
}  // namespace game

// Edge placement and random points against the camera view, as tables of the numbers the
// spawners and obstacles rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/core/place_at_camera_bounds.h"
#include "game/core/point_within_bounds.h"
#include "tests/game/core/view_rig.h"

namespace game {
namespace placement_test {
namespace {

using engine::LogLevel;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using testing::ViewRig;

// A 0.5 × 1 sprite (a 1 × 2 sprite at scale 0.5) under a parent at (0.25, -0.75, 3).
struct PlaceRig : ViewRig {
    SceneObject& parent = stage.createObject("Row");
    engine::SpriteRenderer& sprite = spriteObject("Wall", {1, 2}, {0.5f, 0.5f});
    PlaceAtCameraBounds& place = sprite.object().addComponent<PlaceAtCameraBounds>();
    PlaceRig() {
        parent.placement().setPosition({0.25f, -0.75f, 3});
        sprite.object().setParent(&parent, false);
        sprite.object().placement().setLocalPosition({9, 9, 9});  // reset by each Setup
    }
    Vec3 position() const { return sprite.placement().position(); }
};

TEST(PlaceAtCameraBounds, PutsTheSpriteFlushWithAnEdgeInsideOrOutside) {
    struct Case {
        BoundsLocation location;
        Vec2 camera;
        Vec2 expected;
    };
    const Case cases[] = {
        {BoundsLocation::Top, {0, 0}, {0.25f, 4.5f}},
        {BoundsLocation::TopOffScreen, {0, 0}, {0.25f, 5.5f}},
        {BoundsLocation::Left, {0, 0}, {-2.5625f, -0.75f}},
        {BoundsLocation::LeftOffScreen, {0, 0}, {-3.0625f, -0.75f}},
        {BoundsLocation::Right, {0, 0}, {2.5625f, -0.75f}},
        {BoundsLocation::RightOffScreen, {0, 0}, {3.0625f, -0.75f}},
        {BoundsLocation::Bottom, {0, 0}, {0.25f, -4.5f}},
        {BoundsLocation::BottomOffScreen, {0, 0}, {0.25f, -5.5f}},
        {BoundsLocation::Top, {1, 2}, {0.25f, 6.5f}},
        {BoundsLocation::LeftOffScreen, {1, 2}, {-2.0625f, -0.75f}},
        {BoundsLocation::Right, {1, 2}, {3.5625f, -0.75f}},
        {BoundsLocation::BottomOffScreen, {1, 2}, {0.25f, -3.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::enumName(c.location)) + " camera at (" +
                     std::to_string(c.camera.x) + ", " + std::to_string(c.camera.y) + ")");
        PlaceRig rig;
        rig.moveCamera(c.camera);
        rig.place.Setup(c.location, Axis::None);
        EXPECT_EQ(rig.position(), Vec3(c.expected.x, c.expected.y, 0));
        EXPECT_EQ(rig.place.boundsLocation, c.location);
        // Strategies on their own give the same point for the sprite where it stands now.
        EXPECT_EQ(BoundsFactory().Make(c.location)->GetDesiredPosition(rig.sprite), c.expected);
    }
}

TEST(PlaceAtCameraBounds, ALockedAxisKeepsTheParentsOrigin) {
    struct Case {
        BoundsLocation location;
        Axis lock;
        Vec2 expected;
    };
    const Case cases[] = {
        {BoundsLocation::Left, Axis::Y, {-2.5625f, -0.75f}},
        {BoundsLocation::Top, Axis::Y, {0.25f, -0.75f}},
        {BoundsLocation::Top, Axis::X, {0.25f, 4.5f}},
        {BoundsLocation::Right, Axis::X, {0.25f, -0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::enumName(c.location)) + " locked " +
                     std::string(engine::enumName(c.lock)));
        PlaceRig rig;
        rig.place.Setup(c.location, c.lock);
        EXPECT_EQ(rig.position(), Vec3(c.expected.x, c.expected.y, 0));
        EXPECT_EQ(rig.place.lockAxis, c.lock);
        rig.place.Setup(c.location, c.lock);  // the same again, from the same start
        EXPECT_EQ(rig.position(), Vec3(c.expected.x, c.expected.y, 0));
    }
}

TEST(PlaceAtCameraBounds, StopsWithItsMessages) {
    {
        PlaceRig rig;  // both axes locked: left at the parent's origin
        rig.place.Setup(BoundsLocation::Top, Axis::XY);
        EXPECT_EQ(rig.position(), Vec3(0.25f, -0.75f, 3));
        EXPECT_EQ(rig.stage.log().texts(LogLevel::Info),
                  std::vector<std::string>{"Both Axis locked: stopping placement"});
    }
    {
        PlaceRig rig;  // no such location: the factory's error, at the parent's origin
        rig.stage.log().expect(LogLevel::Error, "Bounds placement not set");
        rig.place.Setup(static_cast<BoundsLocation>(0), Axis::None);
        EXPECT_EQ(rig.position(), Vec3(0.25f, -0.75f, 3));
        EXPECT_EQ(rig.stage.log().texts(LogLevel::Error),
                  std::vector<std::string>{"Bounds placement not set"});
        EXPECT_EQ(BoundsFactory().Make(static_cast<BoundsLocation>(202)), nullptr);
    }
    {
        ViewRig rig;  // no sprite renderer: nothing moves, nothing is kept
        rig.stage.log().expect(LogLevel::Error, "No spriterenderer found: stopping placement");
        auto& place = rig.stage.createWith<PlaceAtCameraBounds>("Bare");
        place.placement().setPosition({1, 1, 1});
        place.Setup(BoundsLocation::Top, Axis::Y);
        EXPECT_EQ(place.placement().position(), Vec3(1, 1, 1));
        EXPECT_EQ(place.boundsLocation, BoundsLocation::Left);
        EXPECT_EQ(place.lockAxis, Axis::None);
        EXPECT_EQ(rig.stage.log().texts(LogLevel::Error),
                  std::vector<std::string>{"No spriterenderer found: stopping placement"});
    }
}

// The smallest box that holds every point drawn.
struct Spread {
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    int count = 0;
    void add(Vec2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
        ++count;
    }
};

constexpr float kTolerance = 1e-4f;

// Screen 1080 × 1920, size 5, sprite 0.5 × 0.5. At the origin: half width 2.8125, margins
// 0.4625 across and 0.9 up. With the camera at (1, 2) only the minimum ends move: across from
// -1.3125 to 2.3125 (margin 0.3625), up from -2.5 to 4.5 (margin 0.7).
struct PointCase {
    Vec2 camera;
    Vec2 insideX, insideY;  // ranges of inside points
    float below, above;     // y of points under and over the view
    Vec2 verticalX;         // x range of those
    float left, right;      // x of points beside the view
    Vec2 sidewaysY;         // y range of those
};
const PointCase kPointCases[] = {
    {{0, 0},
     {-1.85f, 1.85f},
     {-3.6f, 3.6f},
     -5.9f,
     5.9f,
     {-3.275f, 3.275f},
     -3.7125f,
     3.7125f,
     {-5.4625f, 5.4625f}},
    {{1, 2},
     {-0.95f, 1.95f},
     {-1.8f, 3.8f},
     -3.7f,
     5.7f,
     {-2.175f, 3.175f},
     -2.5125f,
     3.5125f,
     {-3.3625f, 5.3625f}},
};

// Every point within the range, and the range used to its ends (a narrower one fails too).
void expectSpan(float lo, float hi, Vec2 range, const char* what) {
    SCOPED_TRACE(what);
    float reach = (range.y - range.x) * 0.02f;
    EXPECT_GE(lo, range.x - kTolerance);
    EXPECT_LE(hi, range.y + kTolerance);
    EXPECT_LT(lo, range.x + reach);
    EXPECT_GT(hi, range.y - reach);
}

TEST(PointWithinBounds, InsidePointsKeepASpriteAndATenthOfTheFreeSpanFromTheEdges) {
    for (const PointCase& c : kPointCases) {
        SCOPED_TRACE(std::to_string(c.camera.x) + ", " + std::to_string(c.camera.y));
        ViewRig rig;
        rig.moveCamera(c.camera);
        Spread s;
        for (int i = 0; i < 1000; ++i) s.add(PointWithinBounds::GetRandomWithinBounds(0.5f, 0.5f));
        expectSpan(s.min.x, s.max.x, c.insideX, "x");
        expectSpan(s.min.y, s.max.y, c.insideY, "y");
    }
}

TEST(PointWithinBounds, OutsidePointsLieOneMarginBeyondAnEdgeWithTheSidewaysMarginsSwapped) {
    for (const PointCase& c : kPointCases) {
        SCOPED_TRACE(std::to_string(c.camera.x) + ", " + std::to_string(c.camera.y));
        ViewRig rig;
        rig.moveCamera(c.camera);
        Spread below, above, left, right;
        for (int i = 0; i < 4000; ++i) {
            Vec2 p = PointWithinBounds::GetRandomWithoutBounds(0.5f, 0.5f);
            auto near = [](float a, float b) { return std::fabs(a - b) < kTolerance; };
            if (near(p.y, c.below)) {
                below.add(p);
            } else if (near(p.y, c.above)) {
                above.add(p);
            } else if (near(p.x, c.left)) {
                left.add(p);
            } else if (near(p.x, c.right)) {
                right.add(p);
            } else {
                ADD_FAILURE() << "point (" << p.x << ", " << p.y << ") is on no edge";
            }
        }
        // Each side about a quarter of the time.
        for (const Spread* s : {&below, &above, &left, &right}) EXPECT_GT(s->count, 800);
        for (const Spread* s : {&below, &above}) expectSpan(s->min.x, s->max.x, c.verticalX, "x");
        for (const Spread* s : {&left, &right}) expectSpan(s->min.y, s->max.y, c.sidewaysY, "y");
    }
}

}  // namespace
}  // namespace placement_test
}  // namespace game

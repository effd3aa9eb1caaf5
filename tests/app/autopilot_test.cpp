// The dodging bot's choice of direction, and that its drags steer the real character.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/autopilot.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/testing/stage.h"
#include "tests/game/support/game_start.h"

namespace app {
namespace autopilot_test {
namespace {

using engine::Vec2;

const Vec2 kHalfView{2.8125f, 5};

using Body = Autopilot::Body;

Body circle(Vec2 at, float radius, Vec2 velocity = {}) {
    return {at, velocity, {}, radius};
}
Body box(Vec2 at, Vec2 halfSize, Vec2 velocity = {}) {
    return {at, velocity, halfSize, 0};
}

// A wall coming down at the character, its gap (where neither piece is) at x in [gapLow,
// gapHigh], its pieces reaching to the view's sides.
std::vector<Body> wall(float y, float gapLow, float gapHigh, float speed) {
    float left = -kHalfView.x, right = kHalfView.x;
    return {box({(left + gapLow) / 2, y}, {(gapLow - left) / 2, 0.04f}, {0, -speed}),
            box({(gapHigh + right) / 2, y}, {(right - gapHigh) / 2, 0.04f}, {0, -speed})};
}

TEST(Autopilot, PlansAroundHazardsByTheirShapeAndMotion) {
    struct Case {
        const char* what;
        Vec2 at;
        std::vector<Body> hazards;
        std::optional<Body> pickup;
        // The wanted velocity, projected on `along`, is at least `atLeast`.
        Vec2 along;
        float atLeast;
    };
    const Case cases[] = {
        {"a box whose pivot is far but whose side is near",
         {0, 0},
         {box({0, 3}, {2.8f, 2.6f})},
         {},
         {0, -1},
         1},
        {"a wall coming down, its gap up and to the left",
         {1, -1},
         wall(1.2f, -2.2f, -1.2f, 1.5f),
         {},
         {-1, 0},
         1},
        {"a wall coming down, its gap up and to the right",
         {-1, -1},
         wall(1.2f, 1.2f, 2.2f, 1.5f),
         {},
         {1, 0},
         1},
        {"a coin nearby with nothing around: go for it",
         {0, 0},
         {},
         circle({1, 0.5f}, 0.17f),
         Vec2{2, 1}.normalized(),
         3},
        {"a top-right corner: leave it", {2.7f, 4.9f}, {}, {}, Vec2{-1, -1}.normalized(), 1},
        {"a bottom-left corner: leave it", {-2.7f, -4.9f}, {}, {}, Vec2{1, 1}.normalized(), 1},
    };
    for (const Case& c : cases) {
        Vec2 got =
            Autopilot::plan(c.at, 0.24f, c.hazards, c.pickup ? &*c.pickup : nullptr, kHalfView);
        EXPECT_GE(Vec2::dot(got, c.along), c.atLeast) << c.what << ": " << got.x << "," << got.y;
    }
}

TEST(Autopilot, SidestepsAProjectileRatherThanRunningAhead) {
    Vec2 got =
        Autopilot::plan({0, 0}, 0.24f, {circle({2.5f, 0}, 0.22f, {-6, 0})}, nullptr, kHalfView);
    EXPECT_GT(std::fabs(got.y), std::fabs(got.x)) << got.x << "," << got.y;
}

TEST(Autopilot, StandsWhenNothingCallsForAMove) {
    Vec2 got = Autopilot::plan({0, 0}, 0.24f, {circle({0, 4}, 0.24f)}, nullptr, kHalfView);
    EXPECT_EQ(got, (Vec2{0, 0}));
}

// The spot that puts the boss between a waiting projectile and the character: on the ray from
// the projectile through the boss, short of the view's edges, or none where there is no room.
TEST(Autopilot, LuresTheBossBetweenAWaitingProjectileAndItself) {
    struct Case {
        const char* what;
        Vec2 boss, shot;
        std::optional<Vec2> spot;
    };
    const Case cases[] = {
        {"the projectile above the boss: below it", {0, 1}, {0, 3}, Vec2{0, -1.6f}},
        {"the projectile to the left: to the right", {-1, 0}, {-2.5f, 0}, Vec2{1.6f, 0}},
        {"an edge near: as far as it allows", {0, -2.2f}, {0, 1}, Vec2{0, -4.3f}},
        {"the boss at the edge, away from the projectile: no room", {2, 0}, {0, 0}, {}},
        {"the projectile on the boss: no line", {1, 1}, {1, 1}, {}},
    };
    for (const Case& c : cases) {
        std::optional<Vec2> got = Autopilot::lurePoint(c.boss, c.shot, kHalfView);
        ASSERT_EQ(got.has_value(), c.spot.has_value()) << c.what;
        if (!got) continue;
        EXPECT_LT(Vec2::distance(*got, *c.spot), 1e-3f)
            << c.what << ": " << got->x << "," << got->y;
    }
}

TEST(Autopilot, ItsDragsSteerTheCharacterAwayFromAHazard) {
    engine::testing::Stage stage;
    stage.engine().addSystem<Autopilot>();
    game::testing::startGameIn(stage, 2);
    auto& hazard = stage.createObject("Enemy");
    hazard.setTag("EnemiesTag");
    hazard.addComponent<engine::CircleCollider2D>().radius = 0.3f;
    auto player = stage.engine().findObjectWithTag("Player");
    Vec2 start = player->placement().position().xy();
    // Its outline, not its pivot, is what is near.
    hazard.placement().setPosition({start.x + 0.7f, start.y, 0});
    stage.runFor(0.3);
    // Whichever way round it goes, it has put room between itself and the hazard.
    Vec2 now = player->placement().position().xy();
    EXPECT_GT(Vec2::distance(now, hazard.placement().position().xy()), 0.95f)
        << now.x << "," << now.y;
}

}  // namespace
}  // namespace autopilot_test
}  // namespace app

// The dodging bot's choice of direction, and that its drags steer the real character.
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "engine/testing/stage.h"
#include "tests/game/support/game_start.h"

namespace app {
namespace {

using engine::Vec2;

const Vec2 kHalfView{2.8125f, 5};

TEST(Autopilot, MovesAwayFromNearHazardsAndBackFromTheEdges) {
    struct Case {
        Vec2 at;
        std::vector<Vec2> hazards;
        Vec2 expected;
    };
    const Case cases[] = {
        {{0, 0}, {}, {0, 0}},         // nothing near: stay
        {{0, 0}, {{1, 0}}, {-1, 0}},  // a hazard on the right: go left
        {{0, 0}, {{0, 4}}, {0, 0}},   // too far away to matter
        {{2.7f, 0}, {}, {-1, 0}},     // close to the right edge
        {{0, -4.9f}, {}, {0, 1}},     // close to the bottom
    };
    for (const Case& c : cases) {
        Vec2 got = Autopilot::wantedDirection(c.at, c.hazards, kHalfView);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.at.x << "," << c.at.y;
    }
}

TEST(Autopilot, ItsDragsSteerTheCharacterAwayFromAHazard) {
    engine::testing::Stage stage;
    stage.engine().addSystem<Autopilot>();
    game::testing::startGameIn(stage, 2);
    auto& hazard = stage.createObject("Enemy");
    hazard.setTag("EnemiesTag");
    auto player = stage.engine().findObjectWithTag("Player");
    Vec2 start = player->placement().position().xy();
    hazard.placement().setPosition({start.x + 1, start.y, 0});
    stage.runFor(0.5);
    EXPECT_LT(player->placement().position().x, start.x - 0.5f);
}

}  // namespace
}  // namespace app

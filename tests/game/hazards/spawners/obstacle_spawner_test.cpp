// The wall chain over the shipped walls, taken from the real scenes' pools, and a wall
// sweeping into the real character.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"
#include "game/core/extensions.h"
#include "game/core/object_pool.h"
#include "game/hazards/spawners/obstacle_spawner.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace obstacle_spawner_test {
namespace {

using engine::SceneObject;
using engine::testing::Stage;

// The shipped wall of the world that sweeps that way (world 0's horizontal, world 2's
// vertical) from the scene's own pool, laid out by a spawner of the test's own. The player is
// away unless a test wants it.
struct WallRig {
    Stage stage;
    ObstacleSpawner* spawner = nullptr;
    std::string name;

    explicit WallRig(ObstacleSpawnDirection direction, bool withPlayer = false) {
        const bool horizontal = direction == ObstacleSpawnDirection::Horizontal;
        name = horizontal ? "Obstacle" : "ObstacleVertical";
        testing::startQuietGameIn(stage, horizontal ? 2 : 4);
        stage.frame();
        if (!withPlayer) player()->setActive(false);
        spawner = &stage.createWith<ObstacleSpawner>("Walls");
        spawner->obstaclePrefab = stage.engine().templates().require(name);
        spawner->spawnDirection = direction;
    }
    engine::Ref<SceneObject> player() { return stage.engine().findObjectWithTag("Player"); }

    engine::Ref<SceneObject> wall() const { return spawner->current(); }
    // Frames until the wall in play is replaced (or gone); false when it never is.
    bool runUntilReplaced(int maxFrames = 1200) {
        engine::Ref<SceneObject> old = wall();
        for (int i = 0; i < maxFrames; ++i) {
            stage.frame();
            if (wall() != old) return true;
        }
        return false;
    }
    Bounds view() { return Extensions::OrthographicBounds(*engine::Camera::main()); }
    int activeWalls() {
        int n = 0;
        for (auto& o : stage.engine().allObjects())
            if (o->name() == name && o->activeInHierarchy() && !o->parent() &&
                stage.engine().templates().find(name) != o)
                ++n;
        return n;
    }
};

// Looks the child up by its name, "First" or "Second", not by the lower-case id used in the
// template's references. Neither result is checked, so a wrong name crashes.
engine::SpriteRenderer& piece(SceneObject& wall, const char* name) {
    return *wall.findChild(name)->findComponent<engine::SpriteRenderer>();
}

// What one sweep direction must produce.
struct Sweep {
    ObstacleSpawnDirection direction;
    Direction first, second;  // the builders' two directions
    // The gap is a fraction of the view's span across the travel; the speeds are the inclusive
    // limits for distancePerSecond.
    float gap, minSpeed, maxSpeed;
};

class ObstacleSweeps : public ::testing::TestWithParam<Sweep> {};

// Follows six walls in a row, checking each as it is laid out and before any frame has moved it,
// since the start position and the flush edges are compared exactly.
TEST_P(ObstacleSweeps, AlternateFromTheFarEdgeWithTwoPiecesAndOneGapSpanningTheView) {
    const Sweep& want = GetParam();
    const bool horizontal = want.direction == ObstacleSpawnDirection::Horizontal;
    WallRig rig(want.direction);
    rig.spawner->OnStart();
    const Bounds view = rig.view();
    // The pieces share the axis across the travel: a wall that sweeps sideways divides the view's
    // height, one that sweeps up or down divides its width.
    const float span = horizontal ? view.size.y : view.size.x;
    std::vector<Direction> seen;
    for (int n = 0; n < 6; ++n) {
        ASSERT_TRUE(rig.wall());
        SceneObject& wall = *rig.wall();
        EXPECT_EQ(rig.activeWalls(), 1);
        auto& mover = *wall.findComponent<MoveInDirection>();
        seen.push_back(mover.direction);
        EXPECT_GE(mover.distancePerSecond, want.minSpeed);
        EXPECT_LE(mover.distancePerSecond, want.maxSpeed);

        // It starts just beyond the edge opposite its travel.
        const engine::Vec3 at = wall.placement().position();
        switch (mover.direction) {
            case Direction::Left:
                EXPECT_GT(at.x, view.max().x);
                break;
            case Direction::Right:
                EXPECT_LT(at.x, view.min().x);
                break;
            case Direction::Up:
                EXPECT_LT(at.y, view.min().y);
                break;
            case Direction::Down:
                EXPECT_GT(at.y, view.max().y);
                break;
        }

        auto& a = piece(wall, "First");
        auto& b = piece(wall, "Second");
        const float la = horizontal ? Extensions::Height(a) : Extensions::Width(a);
        const float lb = horizontal ? Extensions::Height(b) : Extensions::Width(b);
        for (float l : {la, lb}) {
            // Each piece keeps at least 5% of the span, which caps the other one. With a gap of
            // 0.35 and a span of 10, lengths run from 0.5 to 6, and the two must add up to 6.5,
            // leaving 3.5 open.
            EXPECT_GE(l, 0.05f * span - 1e-4f);
            EXPECT_LE(l, (1 - want.gap - 0.05f) * span + 1e-4f);
        }
        EXPECT_NEAR(la + lb + want.gap * span, span, 1e-4f);
        const float thickness = horizontal ? Extensions::Width(a) : Extensions::Height(a);
        // The thickness is taken from the view's height for both sweeps, so vertical walls do not
        // use the width here: a height of 10 gives 0.2 either way.
        EXPECT_NEAR(thickness, 0.02f * view.size.y, 1e-4f);
        // Each piece is flush with its own edge, so what lies between is the gap.
        const engine::Vec3 pa = a.placement().position(), pb = b.placement().position();
        if (horizontal) {
            EXPECT_NEAR(pa.y + la / 2, view.max().y, 1e-4f);
            EXPECT_NEAR(pb.y - lb / 2, view.min().y, 1e-4f);
        } else {
            EXPECT_NEAR(pa.x - la / 2, view.min().x, 1e-4f);
            EXPECT_NEAR(pb.x + lb / 2, view.max().x, 1e-4f);
        }
        // Has to come last in the pass: `wall`, `mover` and the pieces belong to the wall that is
        // about to be given back, and the next pass fetches the new one.
        ASSERT_TRUE(rig.runUntilReplaced());
    }
    // Unequal neighbours together with the two membership checks below prove that the first two
    // walls use both directions of the pair, whichever was drawn first.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;
    EXPECT_TRUE(seen[0] == want.first || seen[0] == want.second);
    EXPECT_TRUE(seen[1] == want.first || seen[1] == want.second);
}

INSTANTIATE_TEST_SUITE_P(Directions, ObstacleSweeps,
                         ::testing::Values(Sweep{ObstacleSpawnDirection::Horizontal,
                                                 Direction::Left, Direction::Right, 0.35f, 1, 1.5f},
                                           Sweep{ObstacleSpawnDirection::Vertical, Direction::Up,
                                                 Direction::Down, 0.45f, 1, 2}),
                         [](const auto& param) {
                             // The returned text becomes part of the test's name, so it must be
                             // unique for each value and hold no spaces or punctuation.
                             return param.param.direction == ObstacleSpawnDirection::Horizontal
                                        ? "Horizontal"
                                        : "Vertical";
                         });

TEST(ObstacleSpawner, TheFirstDirectionIsDrawnAndAnUnknownSweepMakesNoLayout) {
    Stage stage;
    std::set<int> firsts;
    // The seed is set before each Make because the starting index is drawn while the spawner is
    // being made. Sixteen seeds are tried so that both 0 and 1 turn up; one seed could show only
    // one of them.
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        stage.engine().random().setSeed(seed);
        auto spawner = ObstacleDirectionalSpawnerFactory().Make(ObstacleSpawnDirection::Horizontal);
        firsts.insert(static_cast<ObstacleDirectionalSpawner&>(*spawner).currentIndex());
    }
    EXPECT_EQ(firsts, (std::set<int>{0, 1}));
    // 50 matches no sweep, and the factory answers with an empty pointer, so callers have to check
    // the result before using it.
    EXPECT_FALSE(ObstacleDirectionalSpawnerFactory().Make(static_cast<ObstacleSpawnDirection>(50)));
}

TEST(ObstacleSpawner, TheNextWallIsLaidOutInTheFrameTheLastLeavesOnASecondCopy) {
    WallRig rig(ObstacleSpawnDirection::Horizontal);
    rig.spawner->OnStart();
    engine::Ref<SceneObject> first = rig.wall();
    ASSERT_TRUE(first);
    ASSERT_TRUE(rig.runUntilReplaced());
    engine::Ref<SceneObject> second = rig.wall();
    ASSERT_TRUE(second);
    // Given back in this very frame, yet not available: the pool made another copy.
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    EXPECT_TRUE(second->findComponent<MoveInDirection>()->isMoving());
    // From here the two copies take turns: the second leaves, and the first has had time to become
    // available, so no third copy is needed.
    ASSERT_TRUE(rig.runUntilReplaced());
    EXPECT_EQ(rig.wall(), first);  // by now the first is back in the pool and serves again
    EXPECT_EQ(rig.activeWalls(), 1);
}

TEST(ObstacleSpawner, AfterGameOverTheWallInPlayLeavesAndNoneFollows) {
    WallRig rig(ObstacleSpawnDirection::Horizontal);
    rig.spawner->OnStart();
    engine::Ref<SceneObject> wall = rig.wall();
    ASSERT_TRUE(wall);
    rig.stage.frames(10);  // inside the view
    // The end of the run does not remove the wall. It only stops a successor from being laid out
    // when this one leaves.
    GameStateController::instance()->OnGameOver();
    // Time stops soon after the run ends; carry the wall out of the view instead.
    wall->placement().setPosition({rig.view().min().x - 5, 0, 0});
    rig.stage.frames(3);
    EXPECT_FALSE(wall->activeSelf());  // given back
    // current() still names the wall that was given back, because only a new layout replaces it. A
    // non-null current wall therefore does not mean that one is in play.
    EXPECT_EQ(rig.wall(), wall);
    EXPECT_EQ(rig.activeWalls(), 0);
}

TEST(ObstacleSpawner, SwitchedOffItLetsGoOfTheWallInPlay) {
    WallRig rig(ObstacleSpawnDirection::Horizontal);
    rig.spawner->OnStart();
    engine::Ref<SceneObject> wall = rig.wall();
    ASSERT_TRUE(wall);
    rig.stage.frames(10);  // inside the view
    rig.spawner->setEnabled(false);
    wall->placement().setPosition({rig.view().min().x - 5, 0, 0});
    rig.stage.frames(3);
    EXPECT_FALSE(wall->activeSelf());  // given back, and nothing laid out for it
    EXPECT_EQ(rig.wall(), wall);
    EXPECT_EQ(rig.activeWalls(), 0);
}

TEST(ObstacleSpawner, TheWallSweepsIntoTheStillCharacterAndCostsALife) {
    WallRig rig(ObstacleSpawnDirection::Horizontal, true);
    rig.spawner->OnStart();
    engine::Ref<SceneObject> wall = rig.wall();
    ASSERT_TRUE(wall);
    // The character stands in the middle of the view, level with the wall's longer piece.
    auto& a = piece(*wall, "First");
    auto& b = piece(*wall, "Second");
    auto& longer = Extensions::Height(a) > Extensions::Height(b) ? a : b;
    const int lives = Score::instance()->GetLives();
    rig.player()->placement().setPosition({0, longer.placement().position().y, 0});
    for (int i = 0; i < 60 * 10 && Score::instance()->GetLives() == lives; ++i) rig.stage.frame();
    EXPECT_EQ(Score::instance()->GetLives(), lives - 1);
    EXPECT_TRUE(wall->activeSelf());  // a wall is not spent on a hit
    EXPECT_EQ(rig.wall(), wall);
}

TEST(ObstacleSpawner, WithoutAPoolOrItsTemplateItStopsQuietly) {
    {
        WallRig rig(ObstacleSpawnDirection::Vertical);
        rig.stage.engine().destroyNow(ObjectPool::instance()->object());
        // Clearing the log after the pool is destroyed leaves only what OnStart and the later
        // frames write to be counted.
        rig.stage.log().clear();
        rig.spawner->OnStart();
        EXPECT_FALSE(rig.wall());
        EXPECT_EQ(rig.activeWalls(), 0);
        EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0);
        // The extra frames catch an error that would come from an update after the start and not
        // from OnStart itself.
        rig.stage.frames(5);
        EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0);
    }
    {
        WallRig rig(ObstacleSpawnDirection::Horizontal);
        // This object exists in the scene but was never listed as a pool item, so the pool is
        // present and the request fails on the template alone. One info line and no current wall
        // are expected.
        auto& stranger = rig.stage.createObject("NotPooled");
        rig.spawner->obstaclePrefab = &stranger;
        rig.spawner->OnStart();
        EXPECT_FALSE(rig.wall());
        EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Info, "No object of type NotPooled"), 1);
    }
}

}  // namespace
}  // namespace obstacle_spawner_test
}  // namespace game

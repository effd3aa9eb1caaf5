// The grow and shrink animations on a screen-fitted sprite in the real world-0 scene.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/testing/stage.h"
#include "game/core/scale_to_screen_size.h"
#include "game/hazards/scale.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace scale_test {
namespace {

using engine::Vec3;
using engine::testing::Stage;

struct Counter {
    int raised = 0;
    void hit() { ++raised; }
};

// A quarter-second frame step, so that speed 2 takes exactly two frames.
Stage::Options quarterSteps() {
    Stage::Options o;
    o.frameStep = 0.25f;
    return o;
}

struct ScaleRig {
    Stage stage{quarterSteps()};
    Scale* scale = nullptr;
    Vec3 full;
    Counter counter;
    ScaleRig(Scale::ScaleType type, float speed) {
        testing::startQuietGameIn(stage, 2);
        engine::SceneObject& o = stage.createObject("Blob");
        o.setActive(false);
        o.addComponent<engine::SpriteRenderer>().sprite =
            engine::resources::loadSprite("Enemy/Mace");
        auto& fit = o.addComponent<ScaleToScreenSize>();
        fit.multiplyBy = {0.1f, 0.1f};
        fit.basedOnHeightOnly = true;  // the animation ignores it
        scale = &o.addComponent<Scale>();
        scale->scaleType = type;
        scale->scaleSpeed = speed;
        scale->onScaleComplete.add(&counter, &Counter::hit);
        o.placement().setLocalScale({7, 7, 7});
        o.setActive(true);
        engine::Vec2 s = fit.Simulate(false);
        full = {s.x, s.y, 0};
    }
    Vec3 now() const { return scale->placement().localScale(); }
};

TEST(Scale, GrowsInTwoQuarterFramesRaisesInTheThirdAndOncePerEnable) {
    ScaleRig rig(Scale::ScaleType::Up, 2);
    EXPECT_EQ(rig.now(), (Vec3{7, 7, 7}));  // untouched until the first frame
    rig.stage.frame();
    EXPECT_EQ(rig.now(), rig.full * 0.5f);
    EXPECT_EQ(rig.counter.raised, 0);
    rig.stage.frame();
    EXPECT_EQ(rig.now(), rig.full);
    EXPECT_EQ(rig.counter.raised, 0);
    EXPECT_FALSE(rig.scale->_completeActionRaised);
    rig.stage.frame();
    EXPECT_EQ(rig.counter.raised, 1);
    EXPECT_TRUE(rig.scale->_completeActionRaised);
    rig.stage.frames(8);
    EXPECT_EQ(rig.counter.raised, 1);
    EXPECT_EQ(rig.now(), rig.full);

    // Re-enabled halfway through the next animation: it starts again from nothing.
    rig.scale->object().setActive(false);
    rig.scale->object().setActive(true);
    EXPECT_FALSE(rig.scale->_completeActionRaised);
    rig.stage.frame();
    rig.scale->object().setActive(false);
    rig.scale->object().setActive(true);
    rig.stage.frame();
    EXPECT_EQ(rig.now(), rig.full * 0.5f);
    rig.stage.frames(2);
    EXPECT_EQ(rig.counter.raised, 2);
}

TEST(Scale, SpeedAndDirectionDecideWhereItEnds) {
    struct Case {
        Scale::ScaleType type;
        float speed;
        int frames;
        float fraction;  // of the full size after the frames
        int raised;
    };
    const Case cases[] = {
        {Scale::ScaleType::Up, 0, 40, 0, 0},  // never completes, stays at nothing
        {Scale::ScaleType::Up, 10, 1, 1, 0},  // a long step is clamped to the full size
        {Scale::ScaleType::Up, 10, 2, 1, 1},
        {Scale::ScaleType::Down, 2, 1, 0.5f, 0},  // shrinks from the full size
        {Scale::ScaleType::Down, 10, 2, 0, 1},
        {Scale::ScaleType(7), 2, 1, 0.5f, 0},  // unknown values grow
    };
    for (const Case& c : cases) {
        ScaleRig rig(c.type, c.speed);
        rig.stage.frames(c.frames);
        EXPECT_EQ(rig.now(), rig.full * c.fraction) << int(c.type) << " at " << c.speed;
        EXPECT_EQ(rig.counter.raised, c.raised) << int(c.type) << " at " << c.speed;
    }
}

TEST(Scale, StandsStillWhileTimeIsStopped) {
    ScaleRig rig(Scale::ScaleType::Up, 2);
    rig.stage.frame();
    rig.stage.clock().setTimeScale(0);
    rig.stage.frames(10);
    EXPECT_EQ(rig.now(), rig.full * 0.5f);
    EXPECT_EQ(rig.counter.raised, 0);
    rig.stage.clock().setTimeScale(1);
    rig.stage.frames(2);
    EXPECT_EQ(rig.counter.raised, 1);
}

}  // namespace
}  // namespace scale_test
}  // namespace game

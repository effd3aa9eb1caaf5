// Sizes as fractions of the view, trails that follow their sprite, and the small render fixes.
#include <gtest/gtest.h>

#include "engine/render/trail_renderer.h"
#include "game/core/scale_to_screen_size.h"
#include "game/core/scale_trail_renderer_to_sprite_width.h"
#include "game/core/set_line_renderer_sort_layer.h"
#include "tests/game/core/view_rig.h"

namespace game {
namespace screen_fitting_test {
namespace {

using engine::Vec2;
using engine::Vec3;
using testing::ViewRig;

// Compares with gtest's float tolerance of four units in the last place, since the fitted sizes
// come out of float products and quotients that need not be exact. It takes two axes only, so z
// needs a check of its own.
void expectVec(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

TEST(ScaleToScreenSize, FitsFractionsOfTheViewToTheSpritesOwnSize) {
    struct Case {
        Vec2 sprite;
        Vec2 multiplyBy;
        Side lock;
        bool heightOnly;
        // View extent times fraction, divided by the sprite's own size, per axis. Sprite {2, 4} at
        // full fractions gives 5.625 / 2 = 2.8125 and 10 / 4 = 2.5. In the last row both axes take
        // the height's result, 10 * 0.5 / 4 = 1.25.
        Vec2 expected;
    };
    // 1080 × 1920, size 5: the view is 5.625 × 10.
    const Case cases[] = {
        {{1, 1}, {1, 1}, Side::None, false, {5.625f, 10}},
        {{1, 1}, {1, 1}, Side::Width, false, {5.625f, 5.625f}},
        {{1, 1}, {1, 1}, Side::Height, false, {10, 10}},
        {{1, 1}, {1, 1}, Side::None, true, {10, 10}},
        {{1, 1}, {0.5f, 0.1f}, Side::None, false, {2.8125f, 1}},
        {{2, 4}, {1, 1}, Side::None, false, {2.8125f, 2.5f}},
        {{2, 4}, {0.5f, 0.5f}, Side::Height, true, {1.25f, 1.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::enumName(c.lock)) + (c.heightOnly ? " height only" : ""));
        ViewRig rig;
        // Starts at scale 3, a factor found in no expected value: the fit has to replace the
        // current scale, not multiply it.
        engine::SpriteRenderer& sprite = rig.spriteObject("Wall", c.sprite, {3, 3});
        auto& fit = sprite.object().addComponent<ScaleToScreenSize>();
        fit.multiplyBy = c.multiplyBy;
        fit.lockRatioTo = c.lock;
        expectVec(fit.Simulate(c.heightOnly), c.expected);
        EXPECT_EQ(sprite.placement().localScale(), Vec3(3, 3, 1));  // Simulate changes nothing

        // Fields that disagree with the arguments show that Setup works from what it is passed. In
        // the first row, a Setup reading basedOnHeightOnly from the field would give a width of 10
        // instead of 5.625.
        fit.multiplyBy = {7, 7};
        fit.lockRatioTo = Side::None;
        fit.basedOnHeightOnly = !c.heightOnly;
        fit.Setup(c.multiplyBy, c.lock, c.heightOnly);
        Vec3 scale = sprite.placement().localScale();
        expectVec(scale.xy(), c.expected);
        EXPECT_EQ(scale.z, 0);
        EXPECT_EQ(fit.multiplyBy, c.multiplyBy);
        EXPECT_EQ(fit.lockRatioTo, c.lock);
        EXPECT_EQ(fit.basedOnHeightOnly, !c.heightOnly);  // not kept by Setup
    }
}

TEST(ScaleToScreenSize, FitsOnCreationOnlyWhenAsked) {
    for (bool scaleOnStart : {false, true}) {
        SCOPED_TRACE(scaleOnStart);
        ViewRig rig;
        engine::SpriteRenderer& sprite = rig.spriteObject("Wall", {1, 1});
        // Adding a component to an active object runs its creation hook at once, before the fields
        // below could be set. Inactive, the object holds the hook back until setActive(true).
        sprite.object().setActive(false);
        auto& fit = sprite.object().addComponent<ScaleToScreenSize>();
        fit.multiplyBy = {0.5f, 0.1f};
        fit.basedOnHeightOnly = true;
        fit.scaleOnStart = scaleOnStart;
        sprite.object().setActive(true);
        Vec3 scale = sprite.placement().localScale();
        if (scaleOnStart) {
            // 10 * 0.5 = 5; taken from the view's width it would be 2.8125.
            EXPECT_FLOAT_EQ(scale.x, 5);  // the height-based width fraction
            EXPECT_FLOAT_EQ(scale.y, 1);
            EXPECT_EQ(scale.z, 0);
        } else {
            EXPECT_EQ(scale, Vec3(1, 1, 1));
        }
    }
}

TEST(ScaleTrailRendererToSpriteWidth, GivesTheTrailFourFifthsOfTheSpritesWidth) {
    for (bool continuously : {false, true}) {
        SCOPED_TRACE(continuously);
        ViewRig rig;
        // 2 units wide at scale 0.5 is 1 unit in the world, so the trail should become 0.8 wide.
        engine::SpriteRenderer& sprite = rig.spriteObject("Shot", {2, 1}, {0.5f, 1});
        auto& trail = sprite.object().addComponent<engine::TrailRenderer>();
        auto& follow = sprite.object().addComponent<ScaleTrailRendererToSpriteWidth>();
        follow.spriteRenderer = &sprite;
        follow.trailRenderer = &trail;
        follow.continouslyUpdate = continuously;
        EXPECT_FLOAT_EQ(trail.startWidth, 0.2f);  // untouched before the first frame
        rig.stage.frame();
        EXPECT_FLOAT_EQ(trail.startWidth, 0.8f);

        sprite.placement().setLocalScale({1.5f, 1, 1});  // the sprite grows
        rig.stage.frame();
        // At scale 1.5 the sprite is 3 units wide, and 0.8 * 3 = 2.4. Without continuous updates
        // the width set in the first frame stays.
        EXPECT_FLOAT_EQ(trail.startWidth, continuously ? 2.4f : 0.8f);
    }
}

TEST(SetLineRendererSortLayer, MovesTheTrailToItsLayerBeforeTheFirstFrame) {
    ViewRig rig;
    auto& object = rig.stage.createObject("Shot");
    auto& trail = object.addComponent<engine::TrailRenderer>();
    object.addComponent<SetLineRendererSortLayer>();
    auto& other = rig.stage.createObject("Spike");
    auto& otherTrail = other.addComponent<engine::TrailRenderer>();
    // Setting the layer after adding the component is early enough, because it is applied during
    // the first frame and not on creation.
    other.addComponent<SetLineRendererSortLayer>().sortLayer = engine::SortingLayer::Background;
    EXPECT_EQ(trail.sortingLayer, engine::SortingLayer::Default);
    rig.stage.frame();
    // This object set no sortLayer, so Game is the component's default.
    EXPECT_EQ(trail.sortingLayer, engine::SortingLayer::Game);
    EXPECT_EQ(otherTrail.sortingLayer, engine::SortingLayer::Background);
}

}  // namespace
}  // namespace screen_fitting_test
}  // namespace game

// Anchors keep interface objects at the view's edges on every aspect from 9:21 to 3:4, and
// fitWidth narrows a widget that is wider than the view.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/services/local_ad_network.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_image.h"
#include "tests/engine/ui/ui_rig.h"

namespace engine::testing {
namespace anchor_test {
namespace {

struct ScreenSize {
    int width, height;
};

TEST(UIAnchor, SitsAtTheTopEdgeOfA9By21AndA3By4Screen) {
    for (ScreenSize s : {ScreenSize{900, 2100}, ScreenSize{1440, 1920}}) {
        SCOPED_TRACE(s.width);
        UiRig rig(s.width, s.height);
        rig.camera->placement().setPosition({1, -2, -10});
        auto& bar = rig.widget<UIImage>("Top bar", {0, 0}, {3, 1});
        bar.placement().setPosition({0, 0, 4});
        auto& anchor = bar.object().addComponent<UIAnchor>();
        anchor.edge = AnchorEdge::Top;
        anchor.offset = {0, -0.5f};
        anchor.apply();
        EXPECT_EQ(bar.placement().position(), (Vec3{1, 3 - 0.5f, 4}));

        // Drawn right under the top of the screen, whatever its aspect.
        ScreenRect r = bar.rectPixels(*rig.camera);
        EXPECT_NEAR(r.max.y, float(s.height), 0.5f);
        EXPECT_NEAR(r.centre().x, float(s.width) / 2, 0.5f);

        // Followed every frame.
        rig.camera->placement().setPosition({1, 0, -10});
        rig.stage.frame();
        EXPECT_FLOAT_EQ(bar.placement().position().y, 4.5f);
    }
}

TEST(UIAnchor, EdgePointsAreTheCameraPositionPlusOrMinusHalfTheView) {
    UiRig rig(900, 2100);  // half extents (15/7, 5)
    float hx = 5.0f * 900 / 2100;
    struct Case {
        AnchorEdge edge;
        Vec2 at;
    };
    const Case cases[] = {
        {AnchorEdge::TopLeft, {-hx, 5}}, {AnchorEdge::BottomRight, {hx, -5}},
        {AnchorEdge::Left, {-hx, 0}},    {AnchorEdge::Right, {hx, 0}},
        {AnchorEdge::Bottom, {0, -5}},   {AnchorEdge::Center, {0, 0}},
        {AnchorEdge::None, {7, 7}},  // stays where it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(enumName(c.edge));
        auto& anchor = rig.stage.createWith<UIAnchor>("Anchored");
        anchor.placement().setPosition({7 - 0.25f, 7 + 0.5f});
        anchor.offset = {0.25f, -0.5f};
        anchor.edge = c.edge;
        anchor.apply();
        Vec3 p = anchor.placement().position();
        EXPECT_NEAR(p.x, c.edge == AnchorEdge::None ? 6.75f : c.at.x + 0.25f, 1e-5);
        EXPECT_NEAR(p.y, c.edge == AnchorEdge::None ? 7.5f : c.at.y - 0.5f, 1e-5);
    }
}

TEST(UIAnchor, AScreenWidgetSitsAtTheScreensCornerWhateverTheCamera) {
    for (bool camera : {true, false}) {
        SCOPED_TRACE(camera);
        UiRig rig(900, 1200);  // a canvas of 1440 × 1920
        rig.camera->orthographicSize = 3;
        rig.camera->placement().setPosition({40, -7, -10});
        rig.camera->object().setActive(camera);
        auto& close = rig.widget<UIImage>("Close", {0, 0}, {120, 80});
        close.space = UiSpace::Screen;
        auto& anchor = close.object().addComponent<UIAnchor>();
        anchor.edge = AnchorEdge::TopRight;
        anchor.offset = {-60, -40};
        anchor.apply();
        EXPECT_EQ(close.placement().position(), (Vec3{660, 920, 0}));
        auto r = close.rectPixels(Camera::main().get());
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->max.x, 900, 0.01f);
        EXPECT_NEAR(r->max.y, 1200, 0.01f);
        EXPECT_NEAR(r->size().x, 75, 0.01f);  // 120 canvas pixels of 1200 / 1920
    }
}

TEST(UIAnchor, FitWidthNarrowsAWidgetWiderThanTheViewAndOnlyThen) {
    struct Case {
        int width, height;
        float scaleX;
    };
    // A 6-unit panel with 0.2 margins, scene x scale 0.9 (5.4 units wide): on 9:21 the view is
    // 30/7 wide, on 3:4 it is 7.5.
    const float room = 30.0f / 7 - 0.4f;
    const Case cases[] = {{900, 2100, 0.9f * room / 5.4f}, {1440, 1920, 0.9f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        UiRig rig(c.width, c.height);
        auto& panel = rig.widget<UIImage>("Panel", {0, 0}, {6, 4});
        panel.placement().setLocalScale({0.9f, 0.9f, 1});
        panel.object().setActive(false);
        auto& anchor = panel.object().addComponent<UIAnchor>();
        anchor.edge = AnchorEdge::Center;
        anchor.fitWidth = true;
        anchor.margin = 0.2f;
        panel.object().setActive(true);
        EXPECT_NEAR(panel.placement().localScale().x, c.scaleX, 1e-5);
        EXPECT_FLOAT_EQ(panel.placement().localScale().y, 0.9f);

        // The screen turns to the other aspect: the scene's scale comes back, or shrinks.
        rig.stage.setScreenSize(c.height * 3 / 4, c.height);
        rig.stage.frame();
        EXPECT_NEAR(panel.placement().localScale().x, 0.9f, 1e-5);
        rig.stage.setScreenSize(c.height * 9 / 21, c.height);
        rig.stage.frame();
        float narrow = 2 * rig.camera->halfExtents().x - 0.4f;
        EXPECT_NEAR(panel.placement().localScale().x, 0.9f * narrow / 5.4f, 1e-5);
    }
}

TEST(UIAnchor, AGroupFitsEvenlyAndABackgroundCoversEveryAspect) {
    struct Case {
        int width, height;
        float group;       // the group's scale, both axes: 5.625 units fitted into the view
        float background;  // a 6 × 11 picture grown to cover the view
    };
    const Case cases[] = {
        {900, 2100, (30.0f / 7) / 5.625f, 1},  // 9:21: the group shrinks, 11 > 10 high
        {1080, 1920, 1, 1},                    // 9:16: both as the scene has them
        {1440, 1920, 1, 7.5f / 6},             // 3:4: the picture widens to 7.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        UiRig rig(c.width, c.height);
        auto& group = rig.stage.createWith<UIAnchor>("Screen");
        group.fitWidth = true;
        group.keepAspect = true;
        group.width = 5.625f;
        auto& button = rig.widget<UIImage>("Button", {2.3f, 0}, {1, 1});
        button.object().setParent(&group.object(), false);
        group.apply();
        EXPECT_NEAR(group.placement().localScale().x, c.group, 1e-5);
        EXPECT_NEAR(group.placement().localScale().y, c.group, 1e-5);
        // The outermost button is inside the view.
        EXPECT_LE(button.placement().position().x + 0.5f * c.group,
                  rig.camera->halfExtents().x + 1e-4f);

        auto& picture = rig.widget<UIImage>("Background", {0, 0}, {6, 11});
        auto& cover = picture.object().addComponent<UIAnchor>();
        cover.cover = true;
        cover.apply();
        EXPECT_NEAR(picture.placement().localScale().x, c.background, 1e-5);
        EXPECT_NEAR(picture.placement().localScale().y, c.background, 1e-5);
    }
}

// A shown banner keeps its strip: widgets anchored at its edge, in the world or on the canvas,
// sit right beside it, and a screen's root group shrinks evenly to fit the rest of the view;
// hidden or destroyed, the banner gives the room back.
TEST(UIAnchor, EdgesKeepClearOfAShownBannerUntilItGoes) {
    for (AdPosition position : {AdPosition::Top, AdPosition::Bottom}) {
        const bool top = position == AdPosition::Top;
        SCOPED_TRACE(top ? "top" : "bottom");
        UiRig rig(1080, 1920);
        localAdNetwork()->setFill(LocalAdNetwork::Fill::Instant);
        const float side = top ? 1 : -1;
        auto anchored = [&](UIImage& widget, float offset) {
            auto& anchor = widget.object().addComponent<UIAnchor>();
            anchor.edge = top ? AnchorEdge::Top : AnchorEdge::Bottom;
            anchor.offset = {0, -side * offset};
        };
        auto& bar = rig.widget<UIImage>("Bar", {0, 0}, {3, 1});
        anchored(bar, 0.5f);
        auto& label = rig.widget<UIImage>("Canvas label", {0, 0}, {300, 100});
        label.space = UiSpace::Screen;
        anchored(label, 50);
        auto& screen = rig.stage.createWith<UIAnchor>("Screen");
        screen.edge = AnchorEdge::Center;
        screen.fitWidth = screen.keepAspect = true;
        screen.width = 5.625f;
        screen.height = 10;
        auto& row = rig.widget<UIImage>("Row", {0, side * 4.5f}, {1, 1});
        row.object().setParent(&screen.object(), false);
        auto banner = adNetwork().createBanner("unit", AdSize::SmartBanner, position);
        banner->load({});

        // Each widget's edge lies at `edge` (screen pixels); the group at `scale`.
        auto expectAt = [&](float edge, float scale) {
            rig.stage.frame();
            for (UIImage* w : {&bar, &label, &row}) {
                const ScreenRect r = w->rectPixels(*rig.camera);
                EXPECT_NEAR(top ? r.max.y : r.min.y, edge, 0.5f) << w->object().name();
            }
            EXPECT_NEAR(screen.placement().localScale().y, scale, 1e-4f);
        };
        const ScreenRect strip = localAdNetwork()->layout().banner(AdSize::SmartBanner, position);
        const float kept = strip.size().y;
        ASSERT_GT(kept, 100);
        const float open = top ? 1920 : 0;
        const float beside = top ? strip.min.y : strip.max.y;
        expectAt(open, 1);
        banner->show();
        expectAt(beside, (1920 - kept) / 1920);
        banner->hide();
        expectAt(open, 1);
        banner->show();
        expectAt(beside, (1920 - kept) / 1920);
        banner->destroy();
        expectAt(open, 1);
    }
}

}  // namespace
}  // namespace anchor_test
}  // namespace engine::testing

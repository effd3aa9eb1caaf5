// Interface images on an offscreen canvas: fills, material colour, stretching or keeping the
// picture's aspect, and the pressed look of a held button.
#include <gtest/gtest.h>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "tests/engine/ui/ui_rig.h"

namespace engine::testing {
namespace image_test {
namespace {

constexpr Color kSky{0, 0, 1, 1};

// 108 × 192 pixels: 19.2 pixels per unit.
struct ImageRig : UiRig {
    ImageRig() : UiRig(108, 192) {
        camera->backgroundColor = kSky;
        auto folder = stage.tempFolder() / "resources";
        // A picture twice as wide as high: red.
        stage.writeFile(
            "resources/UI/bar.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" )"
            R"(viewBox="0 0 200 100"><rect width="200" height="100" fill="#ff0000"/></svg>)");
        resources::setFolders({folder});
    }
    ~ImageRig() { resources::setFolders({}); }
};

TEST(UIImage, WithoutASpriteItFillsItsRectangleWithColourTimesMaterialColour) {
    ImageRig rig;
    auto& panel = rig.widget<UIImage>("Panel", {0, 0}, {2, 2});
    panel.color = {1, 1, 0, 1};
    EXPECT_EQ(panel.materialColor("_Color"), Color::white());
    rig.draw();
    EXPECT_TRUE(near(rig.at({0.8f, 0.8f}), {1, 1, 0, 1}));
    EXPECT_TRUE(near(rig.at({1.2f, 0}), kSky));

    panel.setMaterialColor("_Color", {0, 1, 1, 1});
    EXPECT_EQ(panel.materialColor("_Color"), (Color{0, 1, 1, 1}));
    EXPECT_EQ(panel.materialColor("_EmissionColor"), Color::white());
    rig.draw();
    EXPECT_TRUE(near(rig.at({0, 0}), {0, 1, 0, 1}));

    panel.color = {1, 1, 1, 0.5f};  // a dimmer
    panel.setMaterialColor("_Color", Color::white());
    rig.camera->backgroundColor = Color::black();
    rig.draw();
    EXPECT_TRUE(near(rig.at({0, 0}), {0.5f, 0.5f, 0.5f, 1}));
}

TEST(UIImage, TheSpriteIsStretchedOrFittedKeepingItsAspect) {
    ImageRig rig;
    auto& image = rig.widget<UIImage>("Image", {0, 0}, {2, 2});
    image.sprite = resources::loadSprite("UI/bar");
    ASSERT_TRUE(image.sprite);
    rig.draw();
    EXPECT_TRUE(near(rig.at({0, 0.8f}), {1, 0, 0, 1}));  // stretched over the square
    image.preserveAspect = true;                         // 2 × 1 inside the square
    rig.draw();
    EXPECT_TRUE(near(rig.at({0.9f, 0.3f}), {1, 0, 0, 1}));
    EXPECT_TRUE(near(rig.at({0, 0.8f}), kSky));
}

TEST(UIImage, AHeldButtonDrawsSmallerAndTintedAndRestoresOnRelease) {
    ImageRig rig;
    auto& face = rig.widget<UIImage>("Button", {0, 0}, {2, 2});
    auto& button = face.object().addComponent<UIButton>();
    auto& badge = rig.widget<UIImage>("Badge", {2, 0}, {1, 1});  // x 1.5 … 2.5
    badge.object().setParent(&face.object());

    rig.stage.input().press(rig.pixels({0, 0}));
    rig.stage.frame();
    ASSERT_TRUE(button.showsPressed());
    rig.draw();
    EXPECT_TRUE(near(rig.at({0, 0}), button.pressedColor));
    EXPECT_TRUE(near(rig.at({0.97f, 0}), kSky));           // 0.92 of the size
    EXPECT_TRUE(near(rig.at({2.4f, 0}), kSky));            // children shrink towards it
    EXPECT_TRUE(near(rig.at({1.5f, 0}), Color::white()));  // … untinted

    // Sliding off shows the normal look; lifting there does not click.
    rig.stage.input().move(rig.pixels({0, 3}));
    rig.stage.frame();
    EXPECT_FALSE(button.showsPressed());
    rig.draw();
    EXPECT_TRUE(near(rig.at({0.97f, 0}), Color::white()));
    EXPECT_TRUE(near(rig.at({2.4f, 0}), Color::white()));
}

}  // namespace
}  // namespace image_test
}  // namespace engine::testing

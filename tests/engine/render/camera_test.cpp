// The orthographic camera: which one is main, and world ⇄ pixel conversion.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace camera_test {
namespace {

TEST(Camera, TheTaggedCameraIsMainElseTheFirst) {
    Stage stage;
    EXPECT_FALSE(Camera::main());
    auto& first = stage.createWith<Camera>("First");
    EXPECT_EQ(Camera::main().get(), &first);
    auto& tagged = stage.createWith<Camera>("Tagged");
    tagged.object().setTag("MainCamera");
    EXPECT_EQ(Camera::main().get(), &tagged);
    tagged.object().setActive(false);
    EXPECT_EQ(Camera::main().get(), &first);
    tagged.object().setActive(true);
    // A second camera on the tagged object, and a tagged one made later, do not come first.
    tagged.object().addComponent<Camera>();
    stage.createWith<Camera>("Later").object().setTag("MainCamera");
    EXPECT_EQ(Camera::main().get(), &tagged);
    destroyNow(tagged.object());
    EXPECT_EQ(Camera::main()->object().name(), "Later");
    destroyNow(first.object());
    destroyNow(Camera::main()->object());
    EXPECT_FALSE(Camera::main());
}

struct Conversion {
    Vec3 cameraAt;
    float size;
    Vec3 world;
    Vec2 pixels;
};

TEST(Camera, ConvertsBetweenWorldAndPixels) {
    Stage stage;
    stage.setScreenSize(1080, 1920);
    auto& camera = stage.createWith<Camera>("Main");
    const Conversion cases[] = {
        {{0, 0, -10}, 5, {0, 0, 0}, {540, 960}},
        {{0, 0, -10}, 5, {0, 5, 0}, {540, 1920}},     // half-height is the size
        {{0, 0, -10}, 5, {-2.8125f, -5, 0}, {0, 0}},  // 192 pixels per unit
        {{3, -1, -10}, 5, {3, -1, 0}, {540, 960}},    // moved off the origin
        {{3, -1, -10}, 10, {4, -1, 0}, {636, 960}},   // 96 pixels per unit
    };
    for (const auto& c : cases) {
        camera.placement().setPosition(c.cameraAt);
        camera.orthographicSize = c.size;
        Vec2 px = camera.worldToScreenPoint(c.world);
        EXPECT_NEAR(px.x, c.pixels.x, 1e-3);
        EXPECT_NEAR(px.y, c.pixels.y, 1e-3);
        Vec3 back = camera.screenToWorldPoint(c.pixels);
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, c.world.y, 1e-4);
        EXPECT_EQ(back.z, 0);
    }
    EXPECT_FLOAT_EQ(camera.halfExtents().x, 10 * 1080.0f / 1920.0f);
}

}  // namespace
}  // namespace camera_test
}  // namespace engine::testing

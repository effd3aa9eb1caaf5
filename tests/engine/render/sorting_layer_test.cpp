// Sorting layers from scene files: every drawable reads its layer by name, and a name that is
// no layer stops the file instead of quietly drawing on the default layer.
#include <gtest/gtest.h>

#include "engine/engine_components.h"
#include "engine/render/drawable.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace sorting_layer_test {
namespace {

// Loads a two-object scene once per drawable type, with the layer name as the only thing that
// varies between a good file and a bad one. The good name must arrive as the enum value on the one
// drawable found. The misspelt one must fail the load with a single error that names file, place,
// wrong value and valid names.
constexpr const char* kDrawables[] = {"SpriteRenderer", "TrailRenderer", "LineRenderer", "UIText",
                                      "UIImage"};

// The drawable sits on the second object, so a correct error message has to say objects[1] and not
// the first index. Both arguments are pasted in unescaped and must need no JSON escaping.
std::string sceneWith(std::string_view type, std::string_view layer) {
    return str(R"({"objects": [{"name": "Back"}, {"name": "Thing", "components": [)",
               R"({"component": ")", type, R"(", "sortingLayerName": ")", layer, R"("}]}]})");
}

TEST(SortingLayer, EveryDrawableReadsItsLayerByName) {
    registerEngineComponents();
    for (const char* type : kDrawables) {
        Stage stage;
        ASSERT_TRUE(stage.loadSceneText(sceneWith(type, "Background"))) << type;
        auto drawables = stage.engine().findAll<Drawable>();
        ASSERT_EQ(drawables.size(), 1u) << type;
        EXPECT_EQ(drawables[0]->sortingLayer, SortingLayer::Background) << type;
    }
}

TEST(SortingLayer, AMisspeltLayerIsRefusedWithTheFileAndThePlace) {
    registerEngineComponents();
    for (const char* type : kDrawables) {
        Stage stage;
        stage.log().expect(LogLevel::Error, str(type, ".sortingLayerName: unknown value \"Gmae\""));
        EXPECT_FALSE(stage.loadSceneText(sceneWith(type, "Gmae"), 4)) << type;
        ASSERT_EQ(stage.log().count(LogLevel::Error), 1) << type;
        const std::string& message = stage.log().entries().back().text;
        EXPECT_NE(message.find("scene4.json"), std::string::npos) << message;
        EXPECT_NE(message.find(str("objects[1].(Thing).components[0]:", type, ".sortingLayerName")),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("\"Gmae\""), std::string::npos) << message;
        EXPECT_NE(message.find("Background, Default, Game, UI"), std::string::npos) << message;
        EXPECT_EQ(stage.engine().objectCount(), 0u) << type;
    }
}

}  // namespace
}  // namespace sorting_layer_test
}  // namespace engine::testing

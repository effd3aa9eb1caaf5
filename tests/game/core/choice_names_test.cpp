// Every choice a scene file makes is a name from a fixed list: a misspelt one stops the file
// with the place and the names that would have done.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "game/game.h"

namespace game {
namespace choice_names_test {
namespace {

using engine::testing::Stage;

struct Choice {
    const char* type;
    const char* field;
    const char* wrong;
    const char* known;              // the list of names the message offers
    const char* sibling = nullptr;  // a component the one tested needs beside it
};

TEST(ChoiceNames, AnUnknownNameStopsTheSceneFile) {
    registerComponents();
    for (Choice c :
         {Choice{"SetLineRendererSortLayer", "sortLayerName", "Gmae",
                 "Background, Default, Game, UI", "TrailRenderer"},
          Choice{"SpriteRenderer", "sortingLayerName", "ui", "Background, Default, Game, UI"},
          Choice{"UIText", "fontStyle", "bold", "Normal, Bold"},
          Choice{"UIText", "alignment", "MiddleCentre", "MiddleCenter"},
          Choice{"UIAnchor", "edge", "Centre", "BottomRight, Center"},
          Choice{"ScaleToScreenSize", "lockRatioTo", "Heigth", "None, Width, Height",
                 "SpriteRenderer"},
          Choice{"PlaceAtCameraBounds", "lockAxis", "Z", "None, X, Y, XY"},
          Choice{"PlaceAtCameraBounds", "boundsLocation", "Up", "TopOffScreen"}}) {
        Stage stage;
        std::string sibling =
            c.sibling ? engine::str(R"(, {"component": ")", c.sibling, R"("})") : "";
        std::string scene =
            engine::str(R"({"objects": [{"name": "Thing", "components": [)", R"({"component": ")",
                        c.type, R"(", ")", c.field, R"(": ")", c.wrong, R"("})", sibling, "]}]}");
        EXPECT_FALSE(stage.loadSceneText(scene, 2)) << c.type << "." << c.field;
        stage.log().expect(engine::LogLevel::Error, engine::str("unknown value \"", c.wrong, "\""));
        ASSERT_EQ(stage.log().count(engine::LogLevel::Error), 1) << c.type << "." << c.field;
        const std::string& message = stage.log().entries().back().text;
        EXPECT_NE(message.find("scene2.json"), std::string::npos) << message;
        EXPECT_NE(message.find(engine::str(":", c.type, ".", c.field)), std::string::npos)
            << message;
        EXPECT_NE(message.find(engine::str("\"", c.wrong, "\"")), std::string::npos) << message;
        EXPECT_NE(message.find(c.known), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace choice_names_test
}  // namespace game

// A scene file asking for more objects or components than a scene may hold is refused at load,
// with the file and the count, before they are made; up to the bound it loads.
#include <gtest/gtest.h>

#include "engine/engine_components.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace memory_bound_scene_test {
namespace {

// Builds scene text of exact size around the object and component bounds and checks which side of
// them loads. The sizes are computed from the engine's constants, so the tests follow when a bound
// changes, within the divisibility their arithmetic relies on. Scenes are made of bare objects, of
// objects with six components, or of instances of a hundred-object template, so that each way of
// reaching a bound is tried. load() turns the outcome into a message, empty on success.
class Plain : public Component {
public:
    static void describe(Settings<Plain>&) {}
};

// `count` copies of `entry`, as a scene's objects.
std::string sceneOf(long long count, const std::string& entry) {
    std::string text = R"({"objects": [)";
    // The comma goes before each entry but the first, so the list has no trailing comma, and a
    // count of 0 would still give a valid empty list.
    for (long long i = 0; i < count; ++i) text += (i ? "," : "") + entry;
    return text + "]}";
}

const std::string kBare = R"({"name": "A"})";
// Six components: a file of them reaches the component bound well before the object bound.
const std::string kSix =
    R"({"name": "A", "components": [{"component": "Plain"}, {"component": "Plain"},)"
    R"( {"component": "Plain"}, {"component": "Plain"}, {"component": "Plain"},)"
    R"( {"component": "Plain"}]})";

class MemoryBoundScene : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineComponents();
        registerComponent<Plain>("Plain");
        stage.engine().templates().setFolder(stage.tempFolder() / "templates");
        // 100 objects of 2 components each: 1 root and 99 children.
        std::string children;
        // Ninety-nine children and the root make 100 objects with 200 components. A scene filled
        // with these instances therefore holds twice as many components as objects, which must
        // stay within the component bound for the object bound to be the one that is met.
        for (int i = 0; i < 99; ++i)
            children += std::string(i ? "," : "") +
                        R"({"name": "C", "components": [{"component": "Plain"}, )"
                        R"({"component": "Plain"}]})";
        stage.writeFile("templates/Hundred.json",
                        R"({"name": "Hundred", "components": [{"component": "Plain"}, )"
                        R"({"component": "Plain"}], "children": [)" +
                            children + "]}");
    }
    // The refusal's message; empty when the scene loaded.
    std::string load(const std::string& text) {
        // One stage serves several loads and its log keeps earlier errors, so the check is on the
        // increase and not the total.
        int before = stage.log().count(LogLevel::Error);
        if (stage.loadSceneText(text, 7)) return "";
        EXPECT_EQ(stage.log().count(LogLevel::Error), before + 1);
        return stage.log().entries().back().text;
    }
    Stage stage;
};

TEST_F(MemoryBoundScene, AFileBeyondTheBoundIsRefusedWithItsCount) {
    const long long objects = kMaxSceneObjects, components = kMaxSceneComponents;
    // Six must divide the component bound so that whole entries can fill it exactly, and those
    // entries must not outnumber the permitted objects, or the object bound would refuse the file
    // first.
    static_assert(kMaxSceneComponents % 6 == 0 && kMaxSceneComponents / 6 <= kMaxSceneObjects);
    // Fills the object bound exactly only if it is a multiple of 100. Were it 1000, ten instances
    // would reach it and an eleventh would make 1100, the count the third case expects.
    const std::string hundredInstances = sceneOf(objects / 100, R"({"instance": "Hundred"})");
    struct Kept {
        std::string name, text, place, reason;
    };
    // Places count from 0, so the first entry over the bound has the bound itself as its index.
    // The component case expects a count of one over, though its last entry holds six, since the
    // first of them already breaks the bound. An instance is counted whole, hence 100 over. The
    // third text cuts the closing "]}" off the full scene to append one more instance.
    std::vector<Kept> kept = {
        {"one object too many", sceneOf(objects + 1, kBare), str("objects[", objects, "]"),
         str("makes ", objects + 1, " objects, more than the ", objects)},
        {"one component too many", sceneOf(components / 6 + 1, kSix),
         str("objects[", components / 6, "].(A).components[0]"),
         str("makes ", components + 1, " components, more than the ", components)},
        {"instances of a big template",
         hundredInstances.substr(0, hundredInstances.size() - 2) + R"(, {"instance": "Hundred"}]})",
         str("objects[", objects / 100, "].(Hundred).instance"),
         str("makes ", objects + 100, " objects, more than the ", objects)},
    };
    for (const Kept& c : kept) {
        SCOPED_TRACE(c.name);
        stage.log().expect(LogLevel::Error, c.reason);
        std::string message = load(c.text);
        ASSERT_FALSE(message.empty()) << "loaded";
        EXPECT_NE(message.find("scene7.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.place), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // The stage starts with no objects, so anything above 0 would be left from the refused
        // file.
        EXPECT_EQ(stage.engine().objectCount(), 0u) << "nothing of a refused file is kept";
    }
}

TEST_F(MemoryBoundScene, AFileAtTheBoundLoads) {
    const std::string hundreds = sceneOf(kMaxSceneObjects / 100, R"({"instance": "Hundred"})");
    struct Fits {
        const char* name;
        std::string text;
        std::size_t objects;
    } fits[] = {
        {"objects", sceneOf(kMaxSceneObjects, kBare), std::size_t(kMaxSceneObjects)},
        {"components", sceneOf(kMaxSceneComponents / 6, kSix),
         std::size_t(kMaxSceneComponents / 6)},
        {"instances", hundreds, std::size_t(kMaxSceneObjects)},
    };
    for (const Fits& f : fits) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(load(f.text), "");
        // The three scenes load one after another on the same stage, so an exact count also shows
        // that each replaced the one before.
        EXPECT_EQ(stage.engine().objectCount(), f.objects);
    }
}

}  // namespace
}  // namespace memory_bound_scene_test
}  // namespace engine::testing

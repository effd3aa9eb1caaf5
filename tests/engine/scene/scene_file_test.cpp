// Scene and template files: what a refused file reports, and templates read from JSON.
#include <gtest/gtest.h>

#include "engine/scene/registry.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace scene_file_test {
namespace {

// Checks how scene and template files are read: what a refused file reports, and where references
// lead once a file has loaded. Counter is the component the JSON fills in, with plain numbers and
// three references to resolve. Each refusal case supplies just the component list of a scene's
// second object, and the test wraps it in an otherwise valid file. The remaining tests load a
// scene or copy a template and compare the references with the actual objects.
class Counter : public Component {
public:
    int count = 0;
    Ref<SceneObject> target;
    Ref<Counter> peer;
    // Has the same type as target, but the tests also fill it from a "template" key, so one field
    // type accepts either an object of the file or a template.
    Ref<SceneObject> spawn;
    int type = 0;  // a field may be called "type": the class is named by "component"
    static void describe(Settings<Counter>& s) {
        s.field("count", &Counter::count)
            .field("type", &Counter::type)
            .field("target", &Counter::target)
            .field("peer", &Counter::peer)
            .field("spawn", &Counter::spawn);
    }
};

// One bad component list and what its error must say. The place may be only the tail of the path,
// such as "target", because the test separately expects the full path down to components[0].
struct Refusal {
    const char* name;
    const char* components;  // the components list of the scene's second object
    const char* place;       // the field path the error must name
    const char* reason;      // a fragment of the message
    friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

class SceneFileRefusal : public ::testing::TestWithParam<Refusal> {
protected:
    // Registers the name before each case, since an unregistered Counter would make every case
    // fail as an unknown type and hide the error under test.
    void SetUp() override { registerComponent<Counter>("SceneTestCounter"); }
};

// The object "a" exists but has no components. That lets one case name a real object and still
// fail, because the component it asks for isn't there.
TEST_P(SceneFileRefusal, NamesTheFileAndThePlace) {
    Stage stage;
    stage.createObject("running");
    // The list is pasted in as raw JSON, so each case must bring its own brackets. The object
    // around it is always the second one and named "B", which fixes the start of the path at
    // objects[1].(B).
    std::string scene = std::string(R"({"objects": [{"id": "a", "name": "A"},
        {"name": "B", "components": )") +
                        GetParam().components + "}]}";
    // Both expectations are met by the same message, as the count of 1 below confirms.
    stage.log().expect(LogLevel::Error, "scene3.json: objects[1].(B).components[0]");
    stage.log().expect(LogLevel::Error, GetParam().reason);
    EXPECT_FALSE(stage.loadSceneText(scene, 3));

    // Stops here if nothing was logged, since back() on an empty list would be undefined.
    ASSERT_EQ(stage.log().count(LogLevel::Error), 1);
    const std::string& message = stage.log().entries().back().text;
    EXPECT_NE(message.find("scene3.json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().place), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    // A refused file leaves the running scene as it was.
    EXPECT_TRUE(stage.engine().findObjectWithTag("Untagged"));
    // Just "running" is left: object "A" is valid by itself, yet it isn't kept when "B" is
    // refused.
    EXPECT_EQ(stage.engine().objectCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileRefusal,
    ::testing::Values(
        Refusal{"UnknownType", R"([{"component": "NoSuchBehaviour"}])", "objects[1].(B).components[0]",
                "NoSuchBehaviour"},
        Refusal{"ClassNamedByTheOldKey", R"([{"type": "SceneTestCounter"}])",
                "objects[1].(B).components[0]", "needs a \"component\""},
        Refusal{"UnknownField", R"([{"component": "SceneTestCounter", "cuont": 2}])",
                "objects[1].(B).components[0]", "cuont"},
        Refusal{"DanglingReference", R"([{"component": "SceneTestCounter", "target": {"object": "x"}}])",
                "target", "\"x\""},
        Refusal{
            "WrongComponentOnReference",
            R"([{"component": "SceneTestCounter", "peer": {"object": "a", "component": "SceneTestCounter"}}])",
            "peer", "SceneTestCounter"},
        Refusal{"WrongValueType", R"([{"component": "SceneTestCounter", "count": "two"}])", "count",
                "number"},
        Refusal{"UnknownTemplate",
                R"([{"component": "SceneTestCounter", "spawn": {"template": "Ghost"}}])", "spawn",
                "Ghost"}),
    [](const auto& test) { return std::string(test.param.name); });

// Both objects are called "Twin", so a lookup by name couldn't tell them apart and only the ids
// can. The first points forward to the second and the second back to the first, so neither order
// of creation could resolve both references on the way.
TEST(SceneFile, ReferencesResolveToObjectsAndComponentsOfTheFile) {
    registerComponent<Counter>("SceneTestCounter");
    Stage stage;
    ASSERT_TRUE(stage.loadSceneText(R"({"objects": [
        {"id": "first", "name": "Twin", "components": [
            {"component": "SceneTestCounter", "count": 1, "peer": {"object": "second", "component": "SceneTestCounter"}}]},
        {"id": "second", "name": "Twin", "components": [
            {"component": "SceneTestCounter", "count": 2, "type": 7, "target": {"object": "first"}}]}]})"));
    auto counters = stage.engine().findAll<Counter>();
    // Asserted before indexing. The checks below also rely on findAll giving the counters in file
    // order, with counters[0] on "first" and counters[1] on "second".
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_EQ(counters[1]->type, 7);
    EXPECT_EQ(counters[0]->peer, counters[1]);
    // The target names an object, so it is compared with the object that holds the first counter
    // and not with the counter.
    EXPECT_EQ(counters[1]->target.get(), &counters[0]->object());
}

// The root has no id and is referred to by its name, "Walker", while the child is referred to by
// its id, "feet", though its name is "Feet".
TEST(SceneFile, ATemplateCopyPointsAtItsOwnRootAndChild) {
    registerComponent<Counter>("SceneTestCounter");
    Stage stage;
    stage.writeFile("templates/Walker.json", R"({"name": "Walker", "components": [
            {"component": "SceneTestCounter", "count": 4, "target": {"object": "Walker"},
             "spawn": {"object": "feet"}}],
        "children": [{"id": "feet", "name": "Feet"}]})");
    stage.engine().templates().setFolder(stage.tempFolder() / "templates");

    // Holds the template's original, which the test then copies by hand instead of through an
    // instance entry in a scene.
    Ref<SceneObject> original = stage.engine().templates().require("Walker");
    ASSERT_TRUE(original);
    EXPECT_FALSE(original->activeInHierarchy());  // a template's original never runs

    // The qualification is needed: the new variable is already in scope in its own initialiser, so
    // a bare copy would name the variable and not the function.
    SceneObject& copy = engine::copy(*original);
    Ref<Counter> counter = copy.findComponent<Counter>();
    ASSERT_TRUE(counter);
    EXPECT_EQ(copy.name(), "Walker");
    // The copy is active although the original it was made from isn't, so the inactive state
    // belongs to the original alone.
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(counter->count, 4);
    // Compares addresses because the names can't decide it: copy and original are both called
    // "Walker". A reference carried over unchanged would still point into the original and fail
    // here.
    EXPECT_EQ(counter->target.get(), &copy);
    EXPECT_EQ(counter->spawn.get(), copy.findChild("Feet"));
}

}  // namespace
}  // namespace scene_file_test
}  // namespace engine::testing

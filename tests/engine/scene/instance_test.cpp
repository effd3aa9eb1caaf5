// Instances of templates in scene files: overrides, added children, references into them, and
// the siblings a component declares that it needs.
#include <gtest/gtest.h>

#include "engine/scene/registry.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace instance_test {
namespace {

// Loads scene text in which template instances are changed by overrides and given extra children,
// then checks the objects and references that result. Components register under the names the JSON
// uses, and the fixture writes the template files before a test loads anything. Probe carries the
// evidence: its described fields show how values and references were resolved, and its onCreate
// records how much of the scene existed by then. Refused scenes go through a parameterised test
// which checks that a single error names the file, the place and the reason, and that the running
// scene survives.
class Probe : public Component {
public:
    int count = 0;
    Ref<SceneObject> target;
    // A peer is written in JSON with both an object and a component name, whereas target gives the
    // object alone.
    Ref<Probe> peer;
    // What the scene looked like from this component's onCreate.
    Ref<SceneObject> sawLast;
    // Stays 0 if onCreate never ran, so a hook that was skipped can't pass for one that saw the
    // full scene.
    std::size_t sawObjects = 0;
    static void describe(Settings<Probe>& s) {
        s.field("count", &Probe::count).field("target", &Probe::target).field("peer", &Probe::peer);
    }

protected:
    void onCreate() override {
        sawLast = findObjectWithTag("Last");
        sawObjects = engine::current().objectCount();
    }
};

// Has no fields and only declares that a Probe must sit on the same object. Loading is what
// enforces this, so the refusal cases can provoke the error just by leaving the Probe out.
class Needy : public Component {
public:
    static void describe(Settings<Needy>& s) { s.needs<Probe>(); }
};

// A field named like one of an override's own keys.
class Indexed : public Component {
public:
    int index = 0;
    static void describe(Settings<Indexed>& s) { s.field("index", &Indexed::index); }
};

// Card: a root with a probe pointing inside, a panel holding a title whose probe points back
// at the root, an inactive child and a child with two probes.
constexpr const char* kCard = R"({"name": "Card", "tag": "CardTag", "position": [1, 2],
    "components": [{"component": "InstanceTestProbe", "count": 1, "target": {"object": "title"}}],
    "children": [
        {"name": "Panel", "children": [
            {"id": "title", "name": "Title", "components": [{"component": "InstanceTestProbe",
             "count": 2, "peer": {"object": "Card", "component": "InstanceTestProbe"}}]}]},
        {"name": "Hidden", "active": false},
        {"name": "Twin", "components": [{"component": "InstanceTestProbe", "count": 3},
                                        {"component": "InstanceTestProbe", "count": 4}]}]})";

// Gives each test a fresh stage whose template folder holds Card, Deck, Broken, Lonely and
// Indexed. Broken and Lonely are there to be refused: one names an unregistered component type,
// the other has a Needy without a Probe.
class Instances : public ::testing::Test {
protected:
    void SetUp() override {
        // These strings are what the JSON writes after "component", and the expected error
        // messages repeat them. Renaming one means changing the templates, the scenes and the
        // refusal cases together.
        registerComponent<Probe>("InstanceTestProbe");
        registerComponent<Needy>("InstanceTestNeedy");
        registerComponent<Indexed>("InstanceTestIndexed");
        stage.writeFile("templates/Card.json", kCard);
        // A deck holds a card of its own, changed, and points at that card's title.
        stage.writeFile("templates/Deck.json", R"({"name": "Deck", "components": [
                {"component": "InstanceTestProbe", "target": {"object": "top/Panel/Title"}}],
            "children": [{"instance": "Card", "id": "top", "name": "TopCard", "overrides": [
                {"object": "Panel/Title", "component": "InstanceTestProbe", "count": 20}]}]})");
        stage.writeFile("templates/Broken.json",
                        R"({"name": "Broken", "components": [{"component": "NoSuchBehaviour"}]})");
        stage.writeFile("templates/Lonely.json",
                        R"({"name": "Lonely", "components": [{"component": "InstanceTestNeedy"}]})");
        stage.writeFile("templates/Indexed.json",
                        R"({"name": "Indexed", "components": [{"component": "InstanceTestIndexed"}]})");
        // An instance names its template without folder or extension: "Card" is read from
        // templates/Card.json under the stage's temporary folder.
        stage.engine().templates().setFolder(stage.tempFolder() / "templates");
    }

    // Returns the first object with this name, so it suits only names that occur once in the
    // loaded scene. A missing name throws, which fails the test with that name as the message
    // rather than handing back a bad reference.
    SceneObject& object(std::string_view name) {
        for (auto& o : stage.engine().allObjects())
            if (o->name() == name) return *o;
        throw std::logic_error(std::string(name));
    }
    // The index counts only the Probes on the object, from 0. For Twin, index 0 is the probe the
    // template gives count 3 and index 1 the one with count 4. An index past the end throws, as a
    // missing object does.
    Probe& probe(std::string_view name, std::size_t index = 0) {
        auto probes = object(name).findComponents<Probe>();
        if (index >= probes.size()) throw std::logic_error(std::string(name));
        return *probes[index];
    }

    Stage stage;
};

// Uses each kind of change once. An override with "component" edits a component already there, one
// with "components" adds new ones, and one with neither changes the object itself. Reader comes
// before the card it points into, and the card's overrides point at the controller after it, so
// references must resolve forwards as well. The objects are Reader, MyCard, Panel, Title, Shown,
// Twin, Extra and Controller: eight in all, the number the tests expect.
constexpr const char* kScene = R"({"objects": [
    {"id": "reader", "name": "Reader", "components": [{"component": "InstanceTestProbe",
     "target": {"object": "card/Panel/Title"},
     "peer": {"object": "card", "component": "InstanceTestProbe"}}]},
    {"instance": "Card", "id": "card", "name": "MyCard", "position": [5, 0], "overrides": [
        {"object": "Panel/Title", "component": "InstanceTestProbe", "count": 7,
         "target": {"object": "controller"}},
        {"object": "Hidden", "active": true, "name": "Shown"},
        {"object": "Twin", "component": "InstanceTestProbe", "index": 1, "count": 40},
        {"object": "Panel", "components": [
            {"component": "InstanceTestProbe", "count": 9, "target": {"object": "card/Panel"}}]}],
     "children": [{"name": "Extra", "components": [
        {"component": "InstanceTestProbe", "target": {"object": "controller"}}]}]},
    {"id": "controller", "name": "Controller", "tag": "Last"}]})";

TEST_F(Instances, BuildTheTemplatesCopyWithItsOverridesAndAddedChildren) {
    ASSERT_TRUE(stage.loadSceneText(kScene)) << stage.log().entries().back().text;
    SceneObject& root = object("MyCard");
    SceneObject& title = object("Title");
    SceneObject& controller = object("Controller");

    EXPECT_EQ(root.tag(), "CardTag");  // the template's, as the entry names none
    // The entry's own position [5, 0] replaces the template's [1, 2], and the z that the file
    // leaves out is 0.
    EXPECT_EQ(root.placement().position(), (Vec3{5, 0, 0}));
    std::vector<std::string> children;
    for (SceneObject* c : root.children()) children.push_back(c->name());
    // The template's children keep their order, with the renamed Hidden still second, and the
    // child added by the instance comes after them.
    EXPECT_EQ(children, (std::vector<std::string>{"Panel", "Shown", "Twin", "Extra"}));
    EXPECT_TRUE(object("Shown").activeInHierarchy());
    EXPECT_EQ(&title.root(), &root);

    // Inside the copy, the template's references point at the copy's own objects.
    EXPECT_EQ(probe("MyCard").count, 1);
    EXPECT_EQ(probe("MyCard").target.get(), &title);
    // The template wrote this reference as "Card", its root's name. The instance renamed that root
    // to MyCard, yet the link holds because it follows the object and not the name.
    EXPECT_EQ(probe("Title").peer.get(), &probe("MyCard"));
    // An override's values resolve among the scene's objects.
    EXPECT_EQ(probe("Title").count, 7);
    // The template gave Title's probe no target, so this one comes from the override alone, while
    // the peer checked above is left as the template set it.
    EXPECT_EQ(probe("Title").target.get(), &controller);
    EXPECT_EQ(probe("Twin", 0).count, 3);
    // The override said "index": 1, so only the second probe moves from 4 to 40 and the first
    // keeps its 3.
    EXPECT_EQ(probe("Twin", 1).count, 40);
    EXPECT_EQ(probe("Panel").count, 9);
    // The override adds this probe to Panel and points it at "card/Panel", a path through the
    // instance's own id that leads back to the object it sits on.
    EXPECT_EQ(probe("Panel").target.get(), &object("Panel"));
    EXPECT_EQ(probe("Extra").target.get(), &controller);
    // The scene reaches inside the instance by its id and a path.
    EXPECT_EQ(probe("Reader").target.get(), &title);
    EXPECT_EQ(probe("Reader").peer.get(), &probe("MyCard"));

    // The template's original is untouched by the overrides.
    Ref<SceneObject> original = stage.engine().templates().require("Card");
    // Looks the title up through the original's children, because object() searches the engine's
    // list and would find the copy's Title.
    SceneObject* originalTitle = original->findChild("Panel")->findChild("Title");
    EXPECT_EQ(originalTitle->findComponent<Probe>()->count, 2);
    EXPECT_TRUE(original->findChild("Hidden"));
    // Only the scene's eight objects count. The template's original is held at this point and
    // isn't among them.
    EXPECT_EQ(stage.engine().objectCount(), 8u);
}

// Controller is the last object in the file and the only one tagged "Last". Had a hook run while
// the file was still being built, it would have missed that object or counted fewer than eight.
// The four names cover a template's root, a nested child, a component added by an override and an
// added child.
TEST_F(Instances, TheirCreationHooksSeeEveryObjectOfTheScene) {
    ASSERT_TRUE(stage.loadSceneText(kScene));
    SceneObject& last = object("Controller");  // the file's last object
    for (const char* name : {"MyCard", "Title", "Panel", "Extra"}) {
        EXPECT_EQ(probe(name).sawLast.get(), &last) << name;
        EXPECT_EQ(probe(name).sawObjects, 8u) << name;
    }
}

// Deck contains an instance of Card, so the title is two templates deep. Deck reaches it as
// "top/Panel/Title", starting from the id it gave its card. The scene starts from its own id for
// the deck and then goes by child names, hence "deck/TopCard/Panel/Title". Both must end at the
// same object in the copy.
TEST_F(Instances, NestInTemplatesWithTheirReferencesRedirected) {
    ASSERT_TRUE(stage.loadSceneText(R"({"objects": [
        {"instance": "Deck", "id": "deck"},
        {"name": "Reader", "components": [{"component": "InstanceTestProbe",
         "target": {"object": "deck/TopCard/Panel/Title"}}]}]})"))
        << stage.log().entries().back().text;
    SceneObject& title = object("Title");
    EXPECT_EQ(&title.root(), &object("Deck"));
    EXPECT_EQ(probe("Title").count, 20);  // the deck's override of its card
    EXPECT_EQ(probe("Title").peer.get(), &probe("TopCard"));
    EXPECT_EQ(probe("Deck").target.get(), &title);
    EXPECT_EQ(probe("Reader").target.get(), &title);
}

// One scene that must be refused. The entry is JSON for a whole object, while place and reason are
// fragments that must both occur in the one logged message.
struct Refusal {
    const char* name;
    const char* entry;   // the scene's second object
    const char* place;   // the place the error must name
    const char* reason;  // a fragment of the message
    // GoogleTest calls this to print the parameter, so a failing case shows its name and not raw
    // bytes.
    friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

// Adds only the parameter interface, because Instances already derives from ::testing::Test and
// TestWithParam would bring in that base a second time.
class InstanceRefusal : public Instances, public ::testing::WithParamInterface<Refusal> {};

TEST_P(InstanceRefusal, NamesTheFileAndThePlace) {
    stage.createObject("running");
    // The entry is spliced in after a valid object "A", so its place in the file is objects[1],
    // which also shows that the index is counted and not fixed at 0.
    std::string scene =
        std::string(R"({"objects": [{"id": "a", "name": "A"}, )") + GetParam().entry + "]}";
    stage.log().expect(LogLevel::Error, GetParam().place);
    stage.log().expect(LogLevel::Error, GetParam().reason);
    // The number 3 is the scene's index, and it turns up in the message as "scene3.json".
    EXPECT_FALSE(stage.loadSceneText(scene, 3));

    // Both fragments expected above belong to one error, so a second logged error fails the case.
    // The assertion also guards the call to back() that follows.
    ASSERT_EQ(stage.log().count(LogLevel::Error), 1);
    const std::string& message = stage.log().entries().back().text;
    EXPECT_NE(message.find("scene3.json: objects[1]"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().place), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    // The one object left is "running". Neither "A", which was valid, nor any part of the refused
    // entry was added.
    EXPECT_EQ(stage.engine().objectCount(), 1u);  // the running scene stays
}

// Some cases hinge on scope. "title" is an id inside Card's file, so an override in the scene
// can't use it bare and the reference dangles. Twin has probes 0 and 1, so leaving out the index
// is ambiguous and index 2 is out of range. Indexed has a field called "index", which an override
// would read as its own key, so the override is refused rather than guessed at. Errors within a
// template are reported at the "instance" entry, with the template's file and place in the reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceRefusal,
    ::testing::Values(
        Refusal{"UnknownTemplate", R"({"instance": "Ghost"})", "objects[1].(Ghost).instance",
                "no template \"Ghost\""},
        Refusal{"TemplateThatRefusesToLoad", R"({"instance": "Broken", "name": "B"})",
                "objects[1].(B).instance",
                "Broken.json: (Broken).components[0]: unknown component type"},
        Refusal{"PathNotInTheTemplate",
                R"({"instance": "Card", "overrides": [{"object": "Panel/Nope", "active": false}]})",
                "objects[1].(Card).overrides[0].object", "\"Panel\" has no child named \"Nope\""},
        Refusal{"EmptyPathStep",
                R"({"instance": "Card", "overrides": [{"object": "Panel//Title", "tag": "x"}]})",
                "overrides[0].object", "single '/'"},
        Refusal{"UnknownOverrideKey",
                R"({"instance": "Card", "overrides": [{"object": "Panel", "colour": 1}]})",
                "overrides[0]", "unknown key \"colour\""},
        Refusal{"UnknownField",
                R"({"instance": "Card", "overrides": [
                    {"object": "Panel/Title", "component": "InstanceTestProbe", "cuont": 1}]})",
                "overrides[0]:InstanceTestProbe", "unknown field \"cuont\""},
        Refusal{"WrongValue",
                R"({"instance": "Card", "overrides": [
                    {"object": "Panel/Title", "component": "InstanceTestProbe", "count": "two"}]})",
                "overrides[0]:InstanceTestProbe.count", "expected a whole number"},
        Refusal{"DanglingReferenceInAnOverride",
                R"({"instance": "Card", "overrides": [
                    {"component": "InstanceTestProbe", "target": {"object": "title"}}]})",
                "overrides[0]:InstanceTestProbe.target", "no object \"title\" in this file"},
        Refusal{"ComponentNotOnTheObject",
                R"({"instance": "Card", "overrides": [
                    {"object": "Panel", "component": "InstanceTestProbe", "count": 1}]})",
                "overrides[0]", "\"Panel\" has no InstanceTestProbe"},
        Refusal{"TwoOfOneTypeWithoutIndex",
                R"({"instance": "Card", "overrides": [
                    {"object": "Twin", "component": "InstanceTestProbe", "count": 1}]})",
                "overrides[0]", "has 2 InstanceTestProbe: say which with \"index\""},
        Refusal{"IndexOutOfRange",
                R"({"instance": "Card", "overrides": [
                    {"object": "Twin", "component": "InstanceTestProbe", "index": 2}]})",
                "overrides[0].index", "out of range"},
        Refusal{"FieldNamedLikeAnOverrideKey",
                R"({"instance": "Indexed", "overrides": [
                    {"component": "InstanceTestIndexed", "index": 0}]})",
                "overrides[0]", "has a field named \"index\""},
        Refusal{"ReferenceToAPathNotInTheInstance",
                R"({"instance": "Card", "id": "card", "children": [{"name": "R", "components": [
                    {"component": "InstanceTestProbe", "target": {"object": "card/Panel/Text"}}]}]})",
                "children[0].(R).components[0]:InstanceTestProbe.target",
                "no object \"card/Panel/Text\" in this file: \"Panel\" has no child named"},
        Refusal{"IdWithASlash", R"({"id": "a/b", "name": "X"})", "objects[1].(X).id",
                "cannot hold '/'"},
        Refusal{"MissingNeededSibling", R"({"name": "X", "components": [
                    {"component": "InstanceTestNeedy"}]})",
                "objects[1].(X).components[0]:InstanceTestNeedy",
                "InstanceTestNeedy needs a InstanceTestProbe on the same object"},
        Refusal{"MissingNeededSiblingAddedByAnOverride",
                R"({"instance": "Card", "overrides": [
                    {"object": "Panel", "components": [{"component": "InstanceTestNeedy"}]}]})",
                "overrides[0].components[0]:InstanceTestNeedy", "needs a InstanceTestProbe"},
        Refusal{"TemplateMissingANeededSibling", R"({"instance": "Lonely"})",
                "objects[1].(Lonely).instance",
                "Lonely.json: (Lonely).components[0]:InstanceTestNeedy: InstanceTestNeedy needs"}),
    [](const auto& test) { return std::string(test.param.name); });

// The need is checked against the finished object. X lists Needy before its Probe, and the
// override adds a Needy to Title, whose Probe comes from the template; both must load.
TEST_F(Instances, ANeededSiblingMayComeAnywhereOnTheObject) {
    ASSERT_TRUE(stage.loadSceneText(R"({"objects": [
        {"name": "X", "components": [{"component": "InstanceTestNeedy"}, {"component": "InstanceTestProbe"}]},
        {"instance": "Card", "overrides": [{"object": "Panel/Title", "components": [
            {"component": "InstanceTestNeedy"}]}]}]})"))
        << stage.log().entries().back().text;
    // A template missing one is refused on its own, naming its file and place.
    try {
        stage.engine().templates().require("Lonely");
        // Reached only if require() didn't throw, and without it a template that loaded by mistake
        // would pass unnoticed.
        ADD_FAILURE() << "Lonely loaded";
    } catch (const SceneFileError& e) {
        // The exception keeps the file and the place apart, whereas the log joins them into one
        // message. The place starts at the template's root, so it has no objects[...] index.
        EXPECT_EQ(e.file(), (stage.tempFolder() / "templates" / "Lonely.json").string());
        EXPECT_EQ(e.place(), "(Lonely).components[0]:InstanceTestNeedy");
    }
}

}  // namespace
}  // namespace instance_test
}  // namespace engine::testing

// What a user or modder can hand the loader: every bad file is refused with the file, the
// place and the reason, never by a crash, a hang or a value that silently turns into another.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine_components.h"
#include "engine/render/camera.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace hostile_file_test {
namespace {

// Feeds bad scene texts, templates and build lists to the loader and checks how each is turned
// away, next to values right at the limits that must load. Scene texts go through refusal, which
// returns the logged message, or an empty string if the text loaded; a bad build list throws
// SceneFileError instead. registerAll has to run before a text that names the HostileLimited types
// is read. Limited offers number, vector, colour and list fields for the cases to stretch, and
// LimitedHeir takes the same fields over. The last part builds in code a hierarchy far deeper than
// a file may hold.
class Limited : public Component {
public:
    int amount = 1;
    float seconds = 0;
    Vec2 size;
    Color tint;
    std::vector<int> counts;
    // range applies to the field named just before it, so the order of this chain matters. On size
    // it bounds both components, and on counts each item. seconds declares no range and is held
    // only to what a float can store.
    static void describe(Settings<Limited>& s) {
        s.field("amount", &Limited::amount)
            .range(0, 1000)
            .field("seconds", &Limited::seconds)
            .field("size", &Limited::size)
            .range(0, 100)
            .field("tint", &Limited::tint)
            .field("counts", &Limited::counts)
            .range(1, 9);
    }
};

// Ranges come along with the fields a class takes over.
class LimitedHeir : public Limited {
public:
    static void describe(Settings<LimitedHeir>& s) { s.inherit<Limited>(); }
};

void registerAll() {
    // Runs again for each test that needs it, so within one process the same names are registered
    // repeatedly.
    registerEngineComponents();
    registerComponent<Limited>("HostileLimited");
    registerComponent<LimitedHeir>("HostileLimitedHeir");
}

// The message a refused scene text leaves (empty when it loaded), and the running scene
// untouched.
std::string refusal(Stage& stage, const std::string& text) {
    // Taken beforehand because one stage may see several refusals. A refused text must add exactly
    // one error, and nothing may be logged after it, since the last entry is read as its message.
    int before = stage.log().count(LogLevel::Error);
    // The scene number 7 is what the messages show as scene7.json, the file name the tests look
    // for.
    if (stage.loadSceneText(text, 7)) return "";
    EXPECT_EQ(stage.log().count(LogLevel::Error), before + 1);
    return stage.log().entries().back().text;
}

struct Hostile {
    const char* name;
    const char* objects;  // the scene's objects list
    const char* place;    // the field path the message must name
    const char* reason;   // a fragment of the message
    friend void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }
};

class HostileScene : public ::testing::TestWithParam<Hostile> {
protected:
    void SetUp() override { registerAll(); }
};

TEST_P(HostileScene, IsRefusedWithTheFileThePlaceAndTheReason) {
    Stage stage;
    // One live object gives the final count its meaning: a half-loaded scene would raise it above
    // 1, and a scene cleared too early would drop it to 0.
    stage.createObject("running");
    stage.log().expect(LogLevel::Error, GetParam().place);
    stage.log().expect(LogLevel::Error, GetParam().reason);
    // Each case supplies only the objects list; the surrounding braces and the key are added here.
    std::string message = refusal(stage, std::string(R"({"objects": )") + GetParam().objects + "}");
    ASSERT_FALSE(message.empty()) << "loaded";
    EXPECT_NE(message.find("scene7.json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().place), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_EQ(stage.engine().objectCount(), 1u);
}

// 1e39 is a valid double but beyond the largest float, about 3.4e38, so narrowing it has to be
// checked. 2147483648 and -2147483649 lie one past either end of a 32-bit int, and
// 18446744073709551615 would turn into -1 if simply cast to one. 1e-50 is below the smallest float
// and would become 0. The place gives an index and then the name, as in
// objects[0].(A).children[0].(B).rotation, so an entry can be found by either.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileScene,
    ::testing::Values(
        // JSON cannot hold it: the parser's own refusal, with the file and the line.
        Hostile{
            "NumberNoDoubleHolds",
            R"([{"name": "Cam", "components": [{"component": "Camera", "orthographicSize": 1e400}]}])",
            "scene7.json", "not valid JSON"},
        Hostile{"PositionBeyondFloat", R"([{"name": "A", "position": [1e39, 0, 0]}])",
                "objects[0].(A).position", "out of range"},
        Hostile{"RotationBeyondFloat", R"([{"name": "A", "rotation": 1e39}])",
                "objects[0].(A).rotation", "out of range"},
        Hostile{"ScaleBeyondFloat", R"([{"name": "A", "scale": [1, -1e39]}])",
                "objects[0].(A).scale", "out of range"},
        Hostile{"PositionFarOutside", R"([{"name": "A", "position": [0, 100001]}])",
                "objects[0].(A).position", "100000"},
        Hostile{
            "FloatFieldBeyondFloat",
            R"([{"name": "A", "components": [{"component": "HostileLimited", "seconds": -1e39}]}])",
            "components[0]:HostileLimited.seconds", "out of range"},
        Hostile{
            "UnsignedWrapsToMinusOne",
            R"([{"name": "T", "components": [{"component": "UIText", "fontSize": 18446744073709551615}]}])",
            "UIText.fontSize", "out of range"},
        Hostile{
            "IntJustAboveInt32",
            R"([{"name": "T", "components": [{"component": "UIText", "fontSize": 2147483648}]}])",
            "UIText.fontSize", "out of range"},
        Hostile{
            "IntJustBelowInt32",
            R"([{"name": "A", "components": [{"component": "HostileLimited", "counts": [-2147483649]}]}])",
            "counts[0]", "out of range"},
        Hostile{
            "DeclaredRangeAbove",
            R"([{"name": "A", "components": [{"component": "HostileLimited", "amount": 2147483647}]}])",
            "HostileLimited.amount", "amount takes 0 to 1000"},
        Hostile{"DeclaredRangeBelow",
                R"([{"name": "A", "components": [{"component": "HostileLimited", "amount": -1}]}])",
                "HostileLimited.amount", "-1 is out of range"},
        Hostile{
            "DeclaredRangeInheritedOnAVector",
            R"([{"name": "A", "components": [{"component": "HostileLimitedHeir", "size": [1, 101]}]}])",
            "HostileLimitedHeir.size", "101 is out of range"},
        Hostile{
            "DeclaredRangeOnEveryListItem",
            R"([{"name": "A", "components": [{"component": "HostileLimited", "counts": [1, 5, 0]}]}])",
            "HostileLimited.counts", "0 is out of range"},
        Hostile{
            "CameraSizeZero",
            R"([{"name": "Cam", "components": [{"component": "Camera", "orthographicSize": 0}]}])",
            "Camera.orthographicSize", "0.01 to 10000"},
        Hostile{"FontSizeZero",
                R"([{"name": "T", "components": [{"component": "UIText", "fontSize": 0}]}])",
                "UIText.fontSize", "1 to 1000"},
        Hostile{
            "ColourComponentAboveOne",
            R"([{"name": "A", "components": [{"component": "HostileLimited", "tint": [1, 2, 0]}]}])",
            "HostileLimited.tint", "0 to 1"},
        Hostile{
            "ColourComponentNegative",
            R"([{"name": "A", "components": [{"component": "HostileLimited", "tint": [0, 0, 0, -0.5]}]}])",
            "HostileLimited.tint", "0 to 1"},
        Hostile{
            "FloatUnderflowsToZero",
            R"([{"name": "A", "components": [{"component": "HostileLimited", "seconds": 1e-50}]}])",
            "HostileLimited.seconds", "1e-50 is out of range (too small for a float"},
        Hostile{
            "CameraSizeJustBelowItsBound",
            R"([{"name": "Cam", "components": [{"component": "Camera", "orthographicSize": 0.0099999}]}])",
            "Camera.orthographicSize", "0.01 to 10000"},
        Hostile{"ChildBeyondFloat",
                R"([{"name": "A", "children": [{"name": "B", "rotation": 1e39}]}])",
                "objects[0].(A).children[0].(B).rotation", "out of range"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HostileScene, ValuesAtTheLimitsLoad) {
    // A plain TEST does not use the HostileScene fixture even under the same suite name, so its
    // SetUp never runs and the types are registered here.
    registerAll();
    Stage stage;
    // The bounds are inclusive: position sits on both -100000 and 100000, amount on 1000, size on
    // 0 and 100, counts on 1 and 9. 3.4e38 is just under the float maximum.
    ASSERT_EQ(refusal(stage, R"({"objects": [{"name": "A", "position": [-100000, 100000, 0],
        "components": [{"component": "HostileLimited", "amount": 1000, "size": [0, 100],
                        "tint": [0, 1, 0.5, 1], "counts": [1, 9], "seconds": 3.4e38}]},
        {"name": "T", "components": [{"component": "UIText", "fontSize": 1000}]},
        {"name": "Near", "components": [{"component": "Camera", "orthographicSize": 0.01}]},
        {"name": "Far", "components": [{"component": "Camera", "orthographicSize": 10000}]},
        {"name": "Tiny", "components": [{"component": "HostileLimitedHeir", "seconds": 1e-40}]}]})"),
              "");
    auto cameras = stage.engine().findAll<Camera>();
    ASSERT_EQ(cameras.size(), 2u);
    // The sum avoids relying on which camera is found first. Near 10000 floats lie about 0.001
    // apart and the check allows four such steps, so a lost 0.01 would still show.
    EXPECT_FLOAT_EQ(cameras[0]->orthographicSize + cameras[1]->orthographicSize, 10000.01f);
    // Too small to be a normal float, yet not 0: it keeps its leading digits.
    auto tiny = stage.engine().findAll<LimitedHeir>();
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_GT(tiny[0]->seconds, 0.0f);
    auto limited = stage.engine().findAll<Limited>();
    // findAll matches derived classes too, so the LimitedHeir turns up among the Limited results
    // and has to be taken out to leave the one with the limit values.
    limited.erase(std::remove(limited.begin(), limited.end(), tiny[0]), limited.end());
    ASSERT_EQ(limited.size(), 1u);
    EXPECT_EQ(limited[0]->amount, 1000);
    EXPECT_EQ(limited[0]->counts, (std::vector<int>{1, 9}));
    EXPECT_FLOAT_EQ(limited[0]->seconds, 3.4e38f);
}

TEST(SettingsRange, IsDeclaredOnlyAfterANumericField) {
    struct Text : Component {
        std::string s;
    };
    Descriptor d;
    // Works on a bare Descriptor, with no registration and no stage: a misplaced range is a
    // programming mistake and throws while the fields are being declared.
    Settings<Text> s(d);
    EXPECT_THROW(s.range(0, 1), std::logic_error);  // no field yet
    s.field("s", &Text::s);
    EXPECT_THROW(s.range(0, 1), std::logic_error);  // a text has no numbers
}

// --- Nesting ---

// `levels` objects, each the only child of the one before.
std::string nested(int levels, const std::string& innermost = R"({"name": "Leaf"})") {
    // Writes the openers, the innermost entry and the closers in flat loops, so even 20000 levels
    // need no recursion here. Counting from 1 makes the innermost entry one of the levels:
    // nested(3) gives two objects named L around the leaf, and nested(1) the innermost text alone.
    std::string text;
    for (int i = 1; i < levels; ++i) text += R"({"name": "L", "children": [)";
    text += innermost;
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
}

class Nesting : public ::testing::Test {
protected:
    void SetUp() override {
        registerAll();
        // The templates that the tests write under templates/ are found only if the library looks
        // there, so this comes before the first instance is loaded.
        stage.engine().templates().setFolder(stage.tempFolder() / "templates");
    }
    // GoogleTest builds a new fixture for each test, so templates loaded by one test are not there
    // in the next. Within a test the stage is shared by its successive loads.
    Stage stage;
};

TEST_F(Nesting, ObjectsNestUpToTheLimitAndNoDeeper) {
    EXPECT_EQ(refusal(stage, R"({"objects": [)" + nested(kMaxSceneDepth) + "]}"), "");
    // One object for each level, which shows that the deepest one was built and not silently
    // dropped.
    EXPECT_EQ(stage.engine().objectCount(), std::size_t(kMaxSceneDepth));

    // The 64 is spelled out in the expected text while the scene is built from kMaxSceneDepth, so
    // a change of the limit means changing these strings as well.
    stage.log().expect(LogLevel::Error, ".(L).children[0]: objects nest more than 64 levels");
    std::string message = refusal(stage, R"({"objects": [)" + nested(kMaxSceneDepth + 1) + "]}");
    EXPECT_NE(message.find("scene7.json"), std::string::npos) << message;
    EXPECT_NE(message.find("nest more than 64 levels"), std::string::npos) << message;
    // The place is the entry one level too deep.
    EXPECT_NE(message.find(".(L).children[0]: objects nest"), std::string::npos) << message;
}

TEST_F(Nesting, AHostileDepthIsRefusedNotACrash) {
    stage.log().expect(LogLevel::Error, "nest more than");
    // Must come back as an ordinary refusal before some recursive walk uses up the stack. Only the
    // words shared by the nesting messages are matched, not the place or the limit.
    std::string message = refusal(stage, R"({"objects": [)" + nested(20000) + "]}");
    EXPECT_NE(message.find("nest more than"), std::string::npos) << message;
}

// An instance's copied tree counts where it lands, whether its template was loaded before
// (for a shallower place) or loads for this one.
TEST_F(Nesting, AnInstanceCountsItsTemplatesLevels) {
    // 40 levels: the root and 39 below it.
    stage.writeFile("templates/Tall.json", R"({"name": "Tall", "children": [)" + nested(39) + "]}");
    // Landing on level 26, its deepest object would be on level 65.
    std::string deepInstance = nested(kMaxSceneDepth - 38, R"({"instance": "Tall"})");
    stage.log().expect(LogLevel::Error, "nest more than 64 levels");
    // The order of the passes matters. The second one first loads Tall at the top, where levels 1
    // to 40 fit, so the library already has it when the deep instance asks. Run the other way
    // round, the pass meant to load it freshly would find it there.
    for (bool loadedFirst : {false, true}) {
        SCOPED_TRACE(loadedFirst ? "template loaded before" : "template loads for the instance");
        if (loadedFirst) {
            ASSERT_EQ(refusal(stage, R"({"objects": [{"instance": "Tall"}]})"), "");
        }
        std::string message = refusal(stage, R"({"objects": [)" + deepInstance + "]}");
        EXPECT_NE(message.find("nest more than 64 levels"), std::string::npos) << message;
        // The place is the instance entry in the scene, not an object inside the template, because
        // the same template is fine at a shallower level.
        EXPECT_NE(message.find("(Tall).instance"), std::string::npos) << message;
    }
    // One level shallower fits.
    EXPECT_EQ(refusal(stage, R"({"objects": [)" +
                                 nested(kMaxSceneDepth - 39, R"({"instance": "Tall"})") + "]}"),
              "");
}

// The limit counts templates that are instances of one another, apart from the depth of objects:
// here each file describes just one object.
TEST_F(Nesting, TemplatesNestEightDeepAndNoDeeper) {
    // T0 is an instance of T1, which is an instance of T2, ...; the last is a plain object.
    auto chain = [&](int count) {
        // The count is part of the file names, so the two chains share no template and the longer
        // one cannot profit from what the shorter one loaded. With a count of 2, Chain2_0 is an
        // instance of Chain2_1, and Chain2_1 is a plain object.
        for (int i = 0; i < count; ++i) {
            std::string name = "Chain" + std::to_string(count) + "_" + std::to_string(i);
            std::string next = "Chain" + std::to_string(count) + "_" + std::to_string(i + 1);
            stage.writeFile("templates/" + name + ".json",
                            i + 1 < count
                                ? R"({"instance": ")" + next + R"(", "name": ")" + name + "\"}"
                                : R"({"name": ")" + name + "\"}");
        }
        return "Chain" + std::to_string(count) + "_0";
    };
    std::string fits = chain(int(TemplateLibrary::kMaxTemplateNesting));
    EXPECT_EQ(refusal(stage, R"({"objects": [{"instance": ")" + fits + "\"}]}"), "");
    // One file more than fits: nine templates in a row against a limit of eight.
    std::string tooDeep = chain(int(TemplateLibrary::kMaxTemplateNesting) + 1);
    stage.log().expect(LogLevel::Error, "templates nest more than 8");
    std::string message = refusal(stage, R"({"objects": [{"instance": ")" + tooDeep + "\"}]}");
    EXPECT_NE(message.find("templates nest more than 8"), std::string::npos) << message;
    // Reported at the scene's own entry that started the chain, with the scene's file name, though
    // the nesting lies in the template files.
    EXPECT_NE(message.find("scene7.json: objects[0]"), std::string::npos) << message;
}

// Code can still build hierarchies deeper than any file: copying, activating and destroying
// them walk without recursion.
TEST(DeepHierarchy, CopiesActivatesAndDestroysWithoutExhaustingTheStack) {
    registerAll();
    Stage stage;
    // Far beyond the 64 levels a file may have, so a walk that called itself for each level would
    // need 50000 nested calls.
    constexpr int kLevels = 50000;
    SceneObjects& objects = stage.engine().objects();
    // Staged and built from the leaf up, so that making it costs no walk of the chain.
    std::vector<SceneObject*> staged{&objects.stage("Leaf")};
    // Puts a component at the far end, so that copying and activating have something to handle on
    // the last level.
    staged.back()->addComponent<Limited>();
    for (int i = 1; i < kLevels; ++i) {
        SceneObject& above = objects.stage("L");
        // Each round puts a new object above the finished chain, so staged.back() is its top and
        // has no parent yet when this runs.
        staged.back()->setParent(&above, false);
        staged.push_back(&above);
    }
    // The loop leaves the list running from leaf to root. It is turned round so that commit gets
    // parents before their children, and front and back below rely on this order.
    std::reverse(staged.begin(), staged.end());
    objects.commit(staged, objects.currentScene());
    SceneObject& root = *staged.front();
    SceneObject& leaf = *staged.back();
    EXPECT_TRUE(leaf.activeInHierarchy());

    SceneObject& copy = engine::copy(root);
    // The copy has as many objects as the original, so the count doubles to 100000.
    EXPECT_EQ(stage.engine().objectCount(), std::size_t(2 * kLevels));
    root.setActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    root.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    // Each call takes a whole chain of 50000 with it, and the count of 0 below shows that neither
    // left a part behind.
    destroyNow(copy);
    destroyNow(root);
    EXPECT_EQ(stage.engine().objectCount(), 0u);
}

// --- Quoting ---

TEST(HostileScene, QuotesAreCutWithTheirFullLength) {
    registerAll();
    Stage stage;
    const std::string huge(100'000, 'k');
    // What a message may show of a long text: its first 80 letters and an ellipsis. The full
    // length has to be given separately, as 100000 bytes.
    const std::string cut = std::string(80, 'k') + "…";
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case puts the long text where another message would quote it: as a key, a type, a name
    // in the place, a reference, a sprite or a template. The last one breaks off inside a string,
    // so it is not JSON at all.
    for (const Case& c : {
             Case{"unknown key", R"({"objects": [{"name": "A", ")" + huge + R"(": 1}]})"},
             Case{"unknown type", R"({"objects": [{"name": "A", "components": [{"component": ")" +
                                      huge + R"("}]}]})"},
             Case{"object name in the place",
                  R"({"objects": [{"name": ")" + huge + R"(", "rotation": "x"}]})"},
             Case{"reference",
                  R"({"objects": [{"name": "A", "components": [{"component": "UIButton",
                  "onClick": [{"object": ")" +
                      huge + R"(", "method": "m"}]}]}]})"},
             Case{"sprite",
                  R"({"objects": [{"name": "A", "components": [{"component": "SpriteRenderer",
                  "sprite": {"sprite": ")" +
                      huge + R"("}}]}]})"},
             Case{"template", R"({"objects": [{"instance": ")" + huge + R"("}]})"},
             Case{"parser", R"({"objects": [{"name": ")" + huge},
         }) {
        SCOPED_TRACE(c.name);
        // The parser words its own refusal, so neither the cut quote nor the length is asked of
        // it, just the file name and a short message.
        const bool parser = std::string(c.name) == "parser";
        stage.log().expect(LogLevel::Error, parser ? "not valid JSON" : cut);
        std::string message = refusal(stage, c.text);
        // Leaves room for the file, the place and the 80 letters, yet fails if the long text gets
        // in uncut. The substr keeps a failing run from printing all of it.
        EXPECT_LT(message.size(), 600u) << message.substr(0, 600);
        EXPECT_NE(message.find("scene7.json"), std::string::npos) << message.substr(0, 600);
        if (!parser) {
            EXPECT_NE(message.find(cut), std::string::npos) << message.substr(0, 600);
            EXPECT_NE(message.find("100000 bytes"), std::string::npos) << message.substr(0, 600);
        }
    }
}

// --- The build list ---

struct ListCase {
    // Unlike Hostile, list is the complete file content, because some cases are about the outer
    // object itself, such as the unknown key.
    const char* name;
    const char* list;
    const char* place;
    const char* reason;
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

// Needs no SetUp: a build list names files and no component types, so nothing has to be
// registered.
class BuildList : public ::testing::TestWithParam<ListCase> {};

TEST_P(BuildList, RefusesEntriesOutsideTheScenesFolder) {
    Stage stage;
    auto file = stage.writeFile("scenes/build.json", GetParam().list);
    // Caught by hand because both the file and the message of the exception are examined. An
    // exception of another type leaves the test and counts as a failure.
    try {
        stage.engine().scenes().loadBuildList(file);
        FAIL() << "accepted";
    } catch (const SceneFileError& e) {
        // what() is a C string and would end at the first NUL, so the ControlCharacter case can
        // match only if the message writes that character out as an escape.
        std::string message = e.what();
        EXPECT_EQ(e.file(), file.string());
        EXPECT_NE(message.find(GetParam().place), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

// Names are judged by their text, so "worlds//a.json" is refused even though many systems would
// open it. The doubled backslash is a single one once the JSON is read, and it is refused as a
// character whatever the platform takes it for. Where a bad name follows a good one, the place has
// to say scenes[1].
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildList,
    ::testing::Values(
        ListCase{"UpAndOut", R"({"scenes": ["a.json", "../../etc/passwd"]})", "scenes[1]",
                 "\"..\""},
        ListCase{"UpInTheMiddle", R"({"scenes": ["worlds/../../b.json"]})", "scenes[0]", "\"..\""},
        ListCase{"Absolute", R"({"scenes": ["/etc/passwd.json"]})", "scenes[0]", "absolute"},
        ListCase{"Dot", R"({"scenes": ["."]})", "scenes[0]", "\".\""},
        ListCase{"EmptyName", R"({"scenes": [""]})", "scenes[0]", "empty"},
        ListCase{"EmptyStep", R"({"scenes": ["worlds//a.json"]})", "scenes[0]", "empty"},
        ListCase{"NotJson", R"({"scenes": ["a.json", "notes.txt"]})", "scenes[1]", ".json"},
        ListCase{"Backslash", R"({"scenes": ["..\\a.json"]})", "scenes[0]", "character"},
        ListCase{"ControlCharacter", R"({"scenes": ["a\u0000.json"]})", "scenes[0]",
                 "\"a\\u0000.json\" holds a character"},
        ListCase{"NotAText", R"({"scenes": [3]})", "scenes[0]", "file name"},
        ListCase{"EmptyList", R"({"scenes": []})", "scenes", "names no scenes"},
        ListCase{"UnknownKey", R"({"scenes": ["a.json"], "extra": 1})", "build.json",
                 "unknown key \"extra\""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BuildListEntries, PlainNamesAndRelativePathsInsideTheFolderLoad) {
    Stage stage;
    auto file =
        stage.writeFile("scenes/build.json", R"({"scenes": ["start.json", "worlds/w0.json"]})");
    // Neither of the two scenes is written to disk, so the list has to load without looking for
    // the files it names.
    stage.engine().scenes().loadBuildList(file);
    ASSERT_EQ(stage.engine().scenes().sceneCount(), 2);
    // Entries count from 0 and are resolved against the folder that holds build.json, not against
    // the working directory.
    EXPECT_EQ(stage.engine().scenes().sceneFile(1), file.parent_path() / "worlds/w0.json");
}

}  // namespace
}  // namespace hostile_file_test
}  // namespace engine::testing

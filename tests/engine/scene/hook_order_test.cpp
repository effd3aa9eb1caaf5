// The order in which the engine calls component hooks, as a table of scripted cases.
#include <gtest/gtest.h>

#include <functional>

#include "engine/testing/stage.h"
#include "tests/engine/support/recorder.h"

namespace engine::testing {
namespace hook_order_test {
namespace {

// Runs a frame and marks it in the journal, so cases can show what happened in which frame.
void frameMarked(Stage& stage, Journal& j) {
    // The bar goes in before the frame runs, so what follows it is that frame's work plus whatever
    // the script does before the next bar.
    j.push_back("|");
    stage.frame();
}

// Calls an action from inside its own onFrame, once.
class FrameAction : public Component {
public:
    std::function<void()> action;

protected:
    void onFrame() override {
        // The exchange empties action before the call, so it runs once even if it throws, and an
        // action that sets a new one does not have it wiped afterwards.
        if (action) std::exchange(action, nullptr)();
    }
};

// One row of the table: script drives a fresh stage, and the journal it leaves must equal expected
// entry for entry, order included.
struct HookCase {
    const char* name;
    std::function<void(Stage&, Journal&)> script;
    Journal expected;
    // GoogleTest finds this friend by argument lookup and prints the name for a failing case
    // instead of the raw bytes of the struct.
    friend void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }
};

class HookOrder : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookOrder, MatchesTheFrameOrder) {
    Journal journal;  // outlives the stage, whose shutdown still records
    Stage stage;
    GetParam().script(stage, journal);
    // Compared while the stage still lives, so the hooks that shutdown runs later do not belong in
    // expected.
    EXPECT_EQ(journal, GetParam().expected);
    // A hook that throws is logged as an error and the frame goes on, so a matching journal alone
    // would not show it.
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

const HookCase kHookCases[] = {
    {"CreatedActive",
     [](Stage& s, Journal& j) {
         addRecorder(s.createObject("a"), "a", j);
         frameMarked(s, j);
         frameMarked(s, j);
     },
     {"a.create", "a.enable", "|", "a.begin", "a.frame", "|", "a.frame"}},
    {"CreatedInactiveThenActivated",
     [](Stage& s, Journal& j) {
         auto& o = s.createObject("a");
         o.setActive(false);
         // Added to an inactive object, the recorder gets no hook at all, not even create, until
         // setActive(true) below.
         addRecorder(o, "a", j);
         frameMarked(s, j);
         j.push_back("activate");
         o.setActive(true);
         frameMarked(s, j);
     },
     {"|", "activate", "a.create", "a.enable", "|", "a.begin", "a.frame"}},
    {"ParentDeactivatedAndReactivated",
     [](Stage& s, Journal& j) {
         auto& parent = s.createObject("p");
         auto& child = s.createObject("c");
         child.setParent(&parent);
         addRecorder(child, "c", j);
         frameMarked(s, j);
         // Runs between two frames, so c.disable lands behind the first bar and the second frame
         // stays empty. After reactivation c.begin does not come again.
         parent.setActive(false);
         frameMarked(s, j);
         parent.setActive(true);
         frameMarked(s, j);
     },
     {"c.create", "c.enable", "|", "c.begin", "c.frame", "c.disable", "|", "c.enable", "|",
      "c.frame"}},
    {"DisabledComponentBeginsWhenFirstEnabled",
     [](Stage& s, Journal& j) {
         auto& r = addRecorder(s.createObject("a"), "a", j);
         // Disabled before the first frame, so begin is still owed; it runs in the first frame
         // that finds the component enabled.
         r.setEnabled(false);
         frameMarked(s, j);
         r.setEnabled(true);
         frameMarked(s, j);
     },
     {"a.create", "a.enable", "a.disable", "|", "a.enable", "|", "a.begin", "a.frame"}},
    {"DestroyedAtEndOfFrameDuringAnotherFrame",
     [](Stage& s, Journal& j) {
         auto& killer = s.createObject("k").addComponent<FrameAction>();
         auto& victim = s.createObject("v");
         addRecorder(victim, "v", j);
         frameMarked(s, j);  // the victim begins
         killer.action = [&victim] { destroy(victim); };
         frameMarked(s, j);  // its last frame still runs, then it goes
         frameMarked(s, j);
     },
     {"v.create", "v.enable", "|", "v.begin", "v.frame", "|", "v.frame", "v.disable",
      "v.destroy", "|"}},
    {"DestroyedAtOnceDuringAnotherFrame",
     [](Stage& s, Journal& j) {
         auto& killer = s.createObject("k").addComponent<FrameAction>();
         auto& victim = s.createObject("v");
         addRecorder(victim, "v", j);
         frameMarked(s, j);
         // The killer was created first and has its turn first, so the victim is gone before its
         // own: the second frame shows no v.frame, unlike the case above.
         killer.action = [&victim] { destroyNow(victim); };
         frameMarked(s, j);
     },
     {"v.create", "v.enable", "|", "v.begin", "v.frame", "|", "v.disable", "v.destroy"}},
    {"CreatedDuringAFrameBeginsBeforeItsFirstFrame",
     [](Stage& s, Journal& j) {
         auto& maker = s.createObject("m").addComponent<FrameAction>();
         addRecorder(s.createObject("x"), "x", j);
         frameMarked(s, j);
         // Create and enable run at once, inside the maker's turn and so ahead of x.frame. In the
         // next frame n.begin precedes x.frame, although x is older: waiting begins run before the
         // frame hooks.
         maker.action = [&j] {
             j.push_back("make");
             addRecorder(createObject("n"), "n", j);
         };
         frameMarked(s, j);  // made inside the maker's frame: no begin or frame in this pass
         frameMarked(s, j);
     },
     {"x.create", "x.enable", "|", "x.begin", "x.frame", "|", "make", "n.create", "n.enable",
      "x.frame", "|", "n.begin", "x.frame", "n.frame"}},
    {"QuitThenDestroy",
     [](Stage& s, Journal& j) {
         addRecorder(s.createObject("a"), "a", j);
         frameMarked(s, j);
         // Quit, disable and destroy must all have run when this returns, because the journal is
         // compared right after the script.
         s.engine().quit();
     },
     {"a.create", "a.enable", "|", "a.begin", "a.frame", "a.quit", "a.disable", "a.destroy"}},
};

// These names become part of the test names, so each must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HookOrder, ::testing::ValuesIn(kHookCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Activation is immediate: the hooks run inside setActive, before it returns.
TEST(Activation, ChildrenFollowTheirParentsActiveFlag) {
    Journal j;  // outlives the stage, whose shutdown still records
    Stage stage;
    auto& root = stage.createObject("root");
    auto& mid = stage.createObject("mid");
    auto& leaf = stage.createObject("leaf");
    mid.setParent(&root);
    leaf.setParent(&mid);
    addRecorder(leaf, "leaf", j);
    // Switches leaf off through its parent while leaf's own flag stays true, which is why it can
    // come back without a call on leaf itself.
    mid.setActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_TRUE(leaf.activeSelf());
    root.setActive(false);
    mid.setActive(true);  // still under an inactive root
    EXPECT_FALSE(leaf.activeInHierarchy());
    root.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    // Four setActive calls but only two changes to what leaf effectively is: off with mid, on with
    // root. The two calls in between record nothing.
    EXPECT_EQ(j, (Journal{"leaf.create", "leaf.enable", "leaf.disable", "leaf.enable"}));
}

TEST(Activation, ReparentingUnderAnInactiveParentDisables) {
    Journal j;  // outlives the stage, whose shutdown still records
    Stage stage;
    auto& inactive = stage.createObject("off");
    inactive.setActive(false);
    auto& o = stage.createObject("o");
    addRecorder(o, "o", j);
    // Moving under an inactive parent counts as a deactivation and runs disable at once, without a
    // frame.
    o.setParent(&inactive);
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_EQ(j, (Journal{"o.create", "o.enable", "o.disable"}));
}

class Thrower : public Component {
protected:
    void onFrame() override { throw std::runtime_error("boom"); }
};

TEST(FailureBoundary, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    Journal j;  // outlives the stage, whose shutdown still records
    Stage stage;
    // Created before the recorder, so its throw comes first in the frame and would cost good its
    // turn if it got out of the hook.
    stage.createObject("bad").addComponent<Thrower>();
    auto& after = addRecorder(stage.createObject("good"), "good", j);
    stage.frames(2);
    EXPECT_EQ(after.frames, 2);
    // One error for each of the two frames: a component whose hook threw stays enabled and is
    // called again.
    EXPECT_EQ(stage.log().count(LogLevel::Error, "Thrower.onFrame failed on bad: boom"), 2);
    stage.log().expect(LogLevel::Error, "Thrower.onFrame failed on bad: boom");
}

}  // namespace
}  // namespace hook_order_test
}  // namespace engine::testing

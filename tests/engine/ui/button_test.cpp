// Buttons from a scene file: the tap rule, overlapping buttons, time scale 0, failing actions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene/registry.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/ui/ui_rig.h"

namespace engine::testing {
namespace button_test {
namespace {

// Writes down the arguments of the calls buttons make.
class ClickProbe : public Component {
public:
    // Arguments in the order the clicks arrived; empty means that no click got through.
    std::vector<int> calls;
    void hit(int n) { calls.push_back(n); }
    void fail() { throw std::runtime_error("no connection"); }
    static void describe(Settings<ClickProbe>& s) {
        // Actions find a method by these names, so they must match the "method" strings in the
        // scene and the name used in the failing action test.
        s.action("hit", &ClickProbe::hit).action("fail", &ClickProbe::fail);
    }
};

// 192 pixels per unit: "Play" spans x 252..828, y 1248..1440; "Wide" x 252..828, y 480..672;
// "Narrow", drawn later, sits on Wide's middle with x 348..732.
constexpr const char* kScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"component": "Camera"}]},
    {"id": "probe", "name": "Probe", "components": [{"component": "ClickProbe"}]},
    {"name": "Play", "position": [0, 2], "components": [
        {"component": "UIImage", "size": [3, 1]},
        {"component": "UIButton", "onClick": [
            {"object": "probe", "component": "ClickProbe", "method": "hit", "argument": 7}]}]},
    {"name": "Wide", "position": [0, -2], "components": [
        {"component": "UIImage", "size": [3, 1]},
        {"component": "UIButton", "onClick": [
            {"object": "probe", "component": "ClickProbe", "method": "hit", "argument": 1}]}]},
    {"name": "Narrow", "position": [0, -2], "components": [
        {"component": "UIText", "text": "Go", "size": [2, 1]},
        {"component": "UIButton", "onClick": [
            {"object": "probe", "component": "ClickProbe", "method": "hit", "argument": 2}]}]}
]})";

// Holds a fresh stage with the scene above loaded. The probe pointer refers to an object of that
// stage, so it must not be used after the rig is gone.
struct ButtonRig {
    Stage stage;
    ClickProbe* probe = nullptr;

    ButtonRig() {
        // The scene names its components by these strings, so registration has to come before the
        // load.
        registerComponent<Camera>("Camera");
        registerComponent<ClickProbe>("ClickProbe");
        registerComponent<UIImage>("UIImage");
        registerComponent<UIText>("UIText");
        registerComponent<UIButton>("UIButton");
        EXPECT_TRUE(stage.loadSceneText(kScene));
        probe = findFirst<ClickProbe>().get();
        // One frame passes before any touch, so each test starts from a scene that has already
        // run.
        stage.frame();
    }
    UIButton& button(std::string_view name) {
        for (auto& b : findAll<UIButton>())
            if (b->object().name() == name) return *b;
        // The caller gets a reference, so an unknown name has to throw; there is no null to
        // return.
        throw std::logic_error("no such button");
    }
    // Presses at `down`, moves to `up` and lifts there, a frame for each; then one more.
    // Returns whether the touch counted as over the interface when it began.
    bool tap(Vec2 down, Vec2 up) {
        stage.input().press(down);
        stage.frame();
        // Read after the press has had its frame and before the move, so the answer depends on
        // where the touch began: a tap that starts on Play and lifts outside still gives true.
        bool over = touchIsOverInterface();
        stage.input().move(up);
        stage.frame();
        stage.input().release();
        stage.frames(2);
        return over;
    }
};

TEST(UIButton, ATapClicksWhenItBeginsAndEndsInsideTheTopmostButton) {
    struct Case {
        const char* what;
        Vec2 down, up;
        std::vector<int> calls;
        bool overInterface;
    };
    // Play's centre is (540, 1344) and its half size 288 by 96 pixels, so the edge case presses
    // one corner and lifts at the opposite one: the borders count as inside. At y 576, x 540 lies
    // in both lower buttons, while x 300 misses Narrow, which starts at 348, and reaches Wide.
    const Case cases[] = {
        {"inside", {540, 1344}, {560, 1350}, {7}, true},
        {"at the edge", {252, 1248}, {828, 1440}, {7}, true},
        {"outside", {540, 1100}, {540, 1100}, {}, false},
        {"released outside", {540, 1344}, {540, 1500}, {}, true},
        {"began outside, released inside", {540, 1500}, {540, 1344}, {}, false},
        {"overlap: the later one is on top", {540, 576}, {540, 576}, {2}, true},
        {"only the wide one", {300, 576}, {300, 576}, {1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, so the recorded calls start empty.
        ButtonRig rig;
        EXPECT_EQ(rig.tap(c.down, c.up), c.overInterface);
        EXPECT_EQ(rig.probe->calls, c.calls);
        EXPECT_FALSE(touchIsOverInterface());  // the touch is over
    }
}

TEST(UIButton, ButtonsRespondAtTimeScaleZero) {
    ButtonRig rig;
    rig.stage.clock().setTimeScale(0);
    rig.tap({540, 1344}, {540, 1344});
    // A second tap shows that the first was fully let go even though scaled time stands still.
    rig.tap({540, 1344}, {540, 1344});
    EXPECT_EQ(rig.probe->calls, (std::vector<int>{7, 7}));
}

TEST(UIButton, ACancelledTouchOrAButtonThatStopsTakingTouchesDoesNotClick) {
    ButtonRig rig;
    UIButton& play = rig.button("Play");
    UIButton& narrow = rig.button("Narrow");
    UiInput& ui = rig.stage.engine().system<UiInput>();
    Input& input = rig.stage.input();

    input.press({540, 1344});
    rig.stage.frame();
    // The press is taken up during a frame, so the held button can be checked only after one has
    // run.
    EXPECT_EQ(ui.pressedButton().get(), &play);
    EXPECT_TRUE(play.showsPressed());
    input.cancel();
    rig.stage.frames(2);
    EXPECT_FALSE(play.showsPressed());

    // Made non-interactable while held.
    input.press({540, 1344});
    rig.stage.frame();
    // The touch began on a button that took touches, so this shows that the state at the lift
    // matters too.
    play.interactable = false;
    input.release();
    rig.stage.frames(2);

    // Deactivated while held: let go at once, and not held when active again.
    play.interactable = true;
    input.press({540, 1344});
    rig.stage.frame();
    play.object().setActive(false);
    // No frame has run since the deactivation, so the hold must be dropped by the deactivation
    // itself and not by the next update.
    EXPECT_FALSE(ui.pressedButton());
    EXPECT_FALSE(play.showsPressed());
    play.object().setActive(true);
    // The touch was still down when Play became active again; lifting it inside Play must not
    // count as a click.
    input.release();
    rig.stage.frames(2);
    // Covers all three presses above: cancelled, made non-interactable and deactivated.
    EXPECT_EQ(rig.probe->calls, std::vector<int>{});

    // A non-interactable button on top lets the tap through to the one below.
    narrow.interactable = false;
    rig.tap({540, 576}, {540, 576});
    EXPECT_EQ(rig.probe->calls, std::vector<int>{1});
}

TEST(UIButton, AFailingActionIsLoggedAndTheNextOnesStillRun) {
    ButtonRig rig;
    auto& play = rig.button("Play");
    // Built by hand, as the scene has no such entry; the method is given by its registered name.
    Action fail{Ref<Component>(rig.probe), "fail", 0};
    // Placed ahead of the scene's own action, so the 7 is recorded only if the list goes on after
    // the throw.
    play.onClick.insert(play.onClick.begin(), fail);
    rig.tap({540, 1344}, {540, 1344});
    EXPECT_EQ(rig.probe->calls, std::vector<int>{7});
    EXPECT_EQ(rig.stage.log().count(LogLevel::Error, "no connection"), 1);
    EXPECT_EQ(rig.stage.log().count(LogLevel::Error, "onClick"), 1);
    // The message must name the button and carry the exception's text, which is what the two
    // counts above look for separately.
    rig.stage.log().expect(LogLevel::Error, "onClick failed on Play: no connection");
}

TEST(UIButton, AnElementThatBlocksTouchesShieldsTheButtonsBelow) {
    ButtonRig rig;
    auto& overlay = rig.stage.createWith<UIImage>("Loading overlay");
    // 20 units at 192 pixels each make 3840 pixels a side, more than enough to lie over the
    // buttons.
    overlay.size = {20, 20};
    overlay.blocksTouches = true;
    // The touch counts as over the interface although no button is clicked, because the overlay
    // takes it.
    EXPECT_TRUE(rig.tap({540, 1344}, {540, 1344}));
    EXPECT_EQ(rig.probe->calls, std::vector<int>{});
    overlay.object().setActive(false);
    // The same tap now reaches Play, so it was the overlay that held it back.
    rig.tap({540, 1344}, {540, 1344});
    EXPECT_EQ(rig.probe->calls, std::vector<int>{7});
}

TEST(UIButton, AnOwnSizeIsTheTapRectangle) {
    ButtonRig rig;
    auto& play = rig.button("Play");
    // The image keeps its 3 units, x 252 to 828, but taps now count from x 444 to 636. So x 300 is
    // on the picture and does nothing, while (600, 1400) clicks.
    play.size = {1, 1};  // 192 px square on (540, 1344)
    rig.tap({300, 1344}, {300, 1344});
    EXPECT_EQ(rig.probe->calls, std::vector<int>{});
    rig.tap({600, 1400}, {600, 1400});
    EXPECT_EQ(rig.probe->calls, std::vector<int>{7});
}

}  // namespace
}  // namespace button_test
}  // namespace engine::testing

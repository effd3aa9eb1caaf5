// View geometry, the latching checks and the bounds check's events, frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/bounds_check.h"
#include "game/core/check_action.h"
#include "game/core/extensions.h"
#include "tests/game/core/view_rig.h"

namespace game {
namespace bounds_check_test {
namespace {

using engine::Vec2;
using engine::Vec3;
using testing::ViewRig;

TEST(Extensions, TheViewFollowsTheCameraAndTheScreenNotTheCache) {
    ViewRig rig;
    // Half the height is the camera size 5, and half the width is 5 × 9 / 16 = 2.8125. Both
    // corners lie at the camera's own depth, so the box has no thickness.
    Bounds view = Extensions::OrthographicBounds(*rig.camera);
    EXPECT_EQ(view.min(), Vec3(-2.8125f, -5, -10));
    EXPECT_EQ(view.max(), Vec3(2.8125f, 5, -10));
    EXPECT_EQ(view.size.z, 0);

    // Position, size and screen all change after the first call. Bounds remembered from that call
    // would still give the old edges.
    rig.moveCamera({1, 2});
    rig.camera->orthographicSize = 4;
    rig.stage.setScreenSize(1920, 1080);  // landscape: width from the screen's pixels
    view = Extensions::OrthographicBounds(*rig.camera);
    // The half width is now 16 / 9 × 4, about 7.11, so x runs from about -6.11 to 8.11 around the
    // camera at 1.
    EXPECT_FLOAT_EQ(view.min().x, 1 - 1920.0f / 1080.0f * 4);
    EXPECT_FLOAT_EQ(view.max().x, 1 + 1920.0f / 1080.0f * 4);
    EXPECT_EQ(view.min().y, -2);
    EXPECT_EQ(view.max().y, 6);
}

TEST(Extensions, SpriteSizeCountsOnlyTheObjectsOwnScale) {
    ViewRig rig;
    auto& parent = rig.stage.createObject("Parent");
    parent.placement().setLocalScale({2, 2, 1});
    engine::SpriteRenderer& sprite = rig.spriteObject("Sprite", {2, 3}, {0.5f, 2});
    sprite.object().setParent(&parent, false);
    // 2 × 0.5 = 1 and 3 × 2 = 6. Counting the parent's scale of 2 as well would give 2 and 12.
    EXPECT_EQ(Extensions::Width(sprite), 1);
    EXPECT_EQ(Extensions::Height(sprite), 6);
}

TEST(CheckAction, RunsInOrderStopsAtTheFirstFailureAndLatchesAPass) {
    // With no checks to fail, an empty list passes at once.
    EXPECT_TRUE(CheckAction({}).HasPassedCheck());

    std::vector<std::string> ran;
    // Captured by reference, so the test can change the first check's answer between calls.
    bool firstPasses = false;
    CheckAction action({[&] {
                            ran.push_back("first");
                            return firstPasses;
                        },
                        [&] {
                            ran.push_back("second");
                            return true;
                        }});
    EXPECT_FALSE(action.HasPassedCheck());
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    firstPasses = true;
    EXPECT_TRUE(action.HasPassedCheck());  // a failure does not latch
    // The retry starts again from the first check and does not resume at the one that had not run
    // yet.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first", "second"}));
    firstPasses = false;
    EXPECT_TRUE(action.HasPassedCheck());  // latched: nothing runs
    EXPECT_EQ(ran.size(), 3u);
    action.Reset();
    // Reset drops the latch, so the first check runs again and its present answer, false, counts.
    EXPECT_FALSE(action.HasPassedCheck());
}

TEST(BoundsCheck, AcceptsTheViewWidenedByOneUnitEdgesIncluded) {
    struct Case {
        Vec2 camera;
        Vec3 at;
        bool inside;
    };
    // The view reaches 2.8125 to each side and 5 up and down, so the limits are 3.8125 and 6 from
    // the camera. With the camera at (10, -3) they become x 6.1875 to 13.8125 and y -9 to 3. These
    // limits are exact in a float, so a position right on the edge can be tested.
    const Case cases[] = {
        {{0, 0}, {3.8125f, 0, 0}, true},    {{0, 0}, {3.813f, 0, 0}, false},
        {{0, 0}, {-3.8125f, 0, 0}, true},   {{0, 0}, {-3.813f, 0, 0}, false},
        {{0, 0}, {0, 6, 0}, true},          {{0, 0}, {0, 6.001f, 0}, false},
        {{0, 0}, {0, -6, 0}, true},         {{0, 0}, {0, -6.001f, 0}, false},
        {{0, 0}, {3.8125f, -6, 0}, true},   {{0, 0}, {0, 0, 500}, true},  // depth ignored
        {{10, -3}, {13.8125f, 3, 0}, true}, {{10, -3}, {0, 0, 0}, false},
        {{10, -3}, {6.1875f, -9, 0}, true}, {{10, -3}, {10, -9.01f, 0}, false},
    };
    ViewRig rig;
    // One component serves all cases, and no frame runs between moving it and asking: each answer
    // must come from the current positions of camera and object.
    auto& check = rig.stage.createWith<BoundsCheck>("Thing");
    for (const Case& c : cases) {
        rig.moveCamera(c.camera);
        check.placement().setPosition(c.at);
        EXPECT_EQ(check.IsInBounds(), c.inside) << "camera (" << c.camera.x << ", " << c.camera.y
                                                << "), object (" << c.at.x << ", " << c.at.y << ")";
        EXPECT_EQ(check.IsOutOfBounds(), !c.inside);
    }
}

// Moves an object with a bounds check along a path, one position per frame, and writes down
// which event came in which frame.
struct Watcher {
    std::vector<std::string> seen;
    // Raised by the test just before it runs a frame, so the first frame is 1.
    int frame = 0;
    void entered() { seen.push_back("enter@" + std::to_string(frame)); }
    void left() { seen.push_back("left@" + std::to_string(frame)); }
};

TEST(BoundsCheck, RaisesEnteredThenLeftOncePerEnable) {
    const Vec3 in{0, 0, 0}, edge{0, 6, 0}, out{0, 7, 0}, far{20, 0, 0};
    struct Case {
        const char* name;
        std::vector<Vec3> path;
        std::vector<std::string> events;
    };
    // In the first path the object reaches y = 6 in frame 3, and the edge already counts as in
    // view. It is out again in frame 5, and moving on to another place outside raises nothing
    // more. In the third path the returns in frames 3 and 5 are silent, because both events have
    // been used up for this enable.
    const Case cases[] = {
        {"comes in and goes out", {out, out, edge, in, out, far}, {"enter@3", "left@5"}},
        {"inside when enabled", {in, out}, {"enter@1", "left@2"}},
        {"leaves and comes back", {in, out, in, out, in}, {"enter@1", "left@2"}},
        {"never comes in", {out, far, out, far}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        Watcher watcher;
        auto& object = rig.stage.createObject("Thing");
        // Kept inactive until the listeners are attached and the object stands at the start of its
        // path. Enabling it earlier would start the check at a position that is not part of the
        // case.
        object.setActive(false);
        auto& check = object.addComponent<BoundsCheck>();
        check.onEnterBounds.add(&watcher, &Watcher::entered);
        check.onLeftBounds.add(&watcher, &Watcher::left);
        object.placement().setPosition(c.path.front());
        object.setActive(true);
        for (const Vec3& at : c.path) {
            // Moved before the frame runs, so an event carries the number of the frame that first
            // sees the new position.
            object.placement().setPosition(at);
            ++watcher.frame;
            rig.stage.frame();
        }
        EXPECT_EQ(watcher.seen, c.events);
    }
}

TEST(BoundsCheck, ANewEnableStartsAfresh) {
    ViewRig rig;
    Watcher watcher;
    auto& check = rig.stage.createWith<BoundsCheck>("Thing");
    check.onEnterBounds.add(&watcher, &Watcher::entered);
    check.onLeftBounds.add(&watcher, &Watcher::left);
    auto step = [&](Vec3 at) {
        check.placement().setPosition(at);
        ++watcher.frame;
        rig.stage.frame();
    };
    step({0, 0, 0});
    step({0, 9, 0});
    // Re-enabled outside: the earlier pass through the view no longer counts.
    check.object().setActive(false);
    // The new enable forgets the earlier entry. Otherwise the object, still outside at y = 9,
    // could count as having left in frame 3. Instead nothing comes until it enters at y = 1 in
    // frame 4, and x = 9 in frame 5 is past the limit of 3.8125.
    check.object().setActive(true);
    step({0, 9, 0});
    step({0, 1, 0});
    step({9, 1, 0});
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"enter@1", "left@2", "enter@4", "left@5"}));
}

TEST(BoundsCheck, NeverRaisesLeftInTheFrameItRaisedEntered) {
    ViewRig rig;
    Watcher watcher;
    auto& check = rig.stage.createWith<BoundsCheck>("Thing");
    check.onEnterBounds.add(&watcher, &Watcher::entered);
    check.onLeftBounds.add(&watcher, &Watcher::left);
    // A subscriber that throws the object out of view as soon as it has come in.
    struct Thrower {
        engine::SceneObject* object;
        void away() { object->placement().setPosition({0, 20, 0}); }
    } thrower{&check.object()};
    // The object is moved to y = 20 while the entered event is still being raised, so it is
    // already outside when that call returns. The left event must nevertheless wait for the next
    // frame, which keeps the two events in separate frames for their subscribers.
    check.onEnterBounds.add(&thrower, &Thrower::away);
    watcher.frame = 1;
    rig.stage.frame();
    EXPECT_EQ(watcher.seen, std::vector<std::string>{"enter@1"});
    watcher.frame = 2;
    rig.stage.frame();
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"enter@1", "left@2"}));
}

}  // namespace
}  // namespace bounds_check_test
}  // namespace game

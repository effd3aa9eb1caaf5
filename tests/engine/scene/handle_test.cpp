// Handles read none once their target is gone; routines that touch a gone object end alone.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace handle_test {
namespace {

// Checks what a Ref reads before and after its target goes, what a routine does when it wakes to a
// gone target, and which objects the lookups reach. Each test builds its own Stage, so nothing
// carries over from one test to the next. destroy leaves its target alive until stage.frame() has
// run, while destroyNow has taken effect by the next statement. Marker is the plain component the
// tests attach and search for, and TouchLater holds a Ref to one across a wait.
class Marker : public Component {
public:
    int value = 7;
};

TEST(Ref, ReadsNoneOnceItsTargetIsDestroyed) {
    Stage stage;
    auto& o = stage.createObject("o");
    auto& m = o.addComponent<Marker>();
    Ref<SceneObject> object(&o);
    Ref<Marker> marker(&m);
    // A converted Ref has to go stale together with the Ref it came from, so this one is checked
    // next to marker below.
    Ref<Component> asBase = marker;
    ASSERT_TRUE(object && marker && asBase);
    EXPECT_EQ(marker->value, 7);

    destroy(o);
    EXPECT_TRUE(object) << "destroy waits for the end of the frame";
    stage.frame();
    EXPECT_FALSE(object);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(marker == nullptr);
    EXPECT_TRUE(marker == Ref<Marker>()) << "a stale Ref equals one never set";
    // Using a stale Ref throws instead of following a dangling pointer, so a caller that skips the
    // bool test gets an exception it can catch.
    EXPECT_THROW((void)marker->value, MissingObject);
    EXPECT_THROW(*object, MissingObject);
}

TEST(Ref, ASlotReusedByANewObjectDoesNotReviveOldRefs) {
    Stage stage;
    auto& first = stage.createObject("first");
    Ref<SceneObject> old(&first);
    destroyNow(first);
    // Created only after first is gone, so it may take over the freed place; old must still read
    // none and differ from a Ref to second.
    auto& second = stage.createObject("second");
    EXPECT_FALSE(old);
    EXPECT_NE(old, Ref<SceneObject>(&second));
}

TEST(Ref, InterfacesAndDowncasts) {
    struct Touchable {
        virtual ~Touchable() = default;
        virtual int touch() = 0;
    };
    struct Pad : Component, Touchable {
        int touch() override { return 3; }
    };
    Stage stage;
    auto& pad = stage.createObject("pad").addComponent<Pad>();
    // Touchable has no tie to Component, so this Ref is made from an interface pointer alone and
    // still has to notice the end of the Pad.
    Ref<Touchable> viaInterface(static_cast<Touchable*>(&pad));
    Ref<Component> viaBase(&pad);
    EXPECT_EQ(viaInterface->touch(), 3);
    // as gives back the very same object when the type fits, and an empty Ref, not an exception,
    // when it does not.
    EXPECT_EQ(viaBase.as<Pad>().get(), &pad);
    EXPECT_FALSE(viaBase.as<Marker>());
    destroyNow(pad.object());
    EXPECT_FALSE(viaInterface);
}

class TouchLater : public Component {
public:
    Ref<Marker> target;
    bool finished = false;
    bool otherFinished = false;

    Routine touchAfter(double seconds) {
        co_await wait(seconds);
        target->value += 1;  // throws when the target is gone
        finished = true;
    }
    Routine unrelated() {
        co_await wait(0.2);
        otherFinished = true;
    }
};

TEST(Routine, TouchingADestroyedObjectEndsThatRoutineAlone) {
    Stage stage;
    auto& marker = stage.createObject("target").addComponent<Marker>();
    auto& toucher = stage.createObject("toucher").addComponent<TouchLater>();
    toucher.target = &marker;
    toucher.startRoutine(toucher.touchAfter(0.1));
    toucher.startRoutine(toucher.unrelated());
    // Both routines are waiting by now. The first wakes after 0.1 s to a stale Ref and throws; the
    // second, due at 0.2 s, must still finish within the 0.5 s run.
    destroyNow(marker.object());
    stage.runFor(0.5);
    EXPECT_FALSE(toucher.finished);
    EXPECT_TRUE(toucher.otherFinished);
    EXPECT_EQ(stage.log().count(LogLevel::Error, "TouchLater.routine failed"), 1);
    stage.log().expect(LogLevel::Error, "TouchLater.routine failed");
    EXPECT_EQ(stage.engine().routines().count(), 0u);
}

TEST(Lookups, OnObjectChildrenParentsAndScene) {
    Stage stage;
    auto& root = stage.createObject("root");
    auto& a = stage.createObject("a");
    auto& b = stage.createObject("b");
    // Builds the chain root, a, b. Only root and b get Markers, so a search from a has to go down
    // to m1 or up to rootMarker.
    a.setParent(&root);
    b.setParent(&a);
    auto& m1 = b.addComponent<Marker>();
    auto& m2 = b.addComponent<Marker>();
    auto& rootMarker = root.addComponent<Marker>();
    root.setTag("Hub");
    b.setTag("Hub");

    EXPECT_EQ(root.findComponentInChildren<Marker>().get(), &rootMarker) << "self first";
    EXPECT_EQ(a.findComponentInChildren<Marker>().get(), &m1);
    EXPECT_EQ(b.findComponentInParent<Marker>().get(), &m1);
    EXPECT_EQ(a.findComponentInParent<Marker>().get(), &rootMarker);
    auto both = b.findComponents<Marker>();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].get(), &m1);
    EXPECT_EQ(both[1].get(), &m2);
    // rootMarker was added after m1 and m2 yet comes first, because root was created before b: the
    // order follows the objects, not the addComponent calls.
    EXPECT_EQ(findFirst<Marker>().get(), &rootMarker) << "creation order";
    EXPECT_EQ(findAll<Marker>().size(), 3u);
    EXPECT_EQ(findAll<Component>().size(), 3u) << "base classes match too";
    EXPECT_EQ(findObjectWithTag("Hub").get(), &root);
    EXPECT_EQ(findObjectsWithTag("Hub").size(), 2u);

    // Takes b out as well, since b sits below a, which leaves root as the one active object with a
    // Marker or the tag.
    a.setActive(false);
    // The root's own marker comes first either way; what follows is the inactive branch.
    auto activeOnly = root.findComponentsInChildren<Marker>();
    ASSERT_EQ(activeOnly.size(), 1u);
    EXPECT_EQ(activeOnly[0].get(), &rootMarker);
    auto withInactive = root.findComponentsInChildren<Marker>(true);
    ASSERT_EQ(withInactive.size(), 3u);
    EXPECT_EQ(withInactive[0].get(), &rootMarker);
    EXPECT_EQ(withInactive[1].get(), &m1);
    EXPECT_EQ(withInactive[2].get(), &m2);
    EXPECT_FALSE(a.findComponentInChildren<Marker>()) << "an inactive branch is skipped";
    EXPECT_EQ(a.findComponentInChildren<Marker>(true).get(), &m1);
    EXPECT_EQ(findAll<Marker>().size(), 1u) << "inactive objects are not found";
    EXPECT_EQ(findObjectsWithTag("Hub").size(), 1u);
    EXPECT_FALSE(findObjectWithTag("Nobody"));
}

TEST(Lifetime, DestroyTakesTheChildrenAndKeepAcrossLoadsTakesTheRoot) {
    Stage stage;
    auto& parent = stage.createObject("p");
    auto& child = stage.createObject("c");
    child.setParent(&parent);
    Ref<SceneObject> childRef(&child);
    // Keeping a child moves its whole tree, so the parent lands in the kept scene too.
    keepAcrossLoads(child);
    EXPECT_TRUE(parent.scene()->isKeptScene);
    destroyNow(parent);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(stage.engine().objectCount(), 0u);
}

}  // namespace
}  // namespace handle_test
}  // namespace engine::testing

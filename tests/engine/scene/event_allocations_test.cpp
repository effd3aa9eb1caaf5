// Events and activation keep their room from the start: the first listeners of a fresh event,
// its raises, and switching a tree of objects off and on allocate nothing, so a copy taken from
// a pool for the first time costs no heap work.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/event.h"
#include "engine/testing/stage.h"
#include "tests/support/allocation_count.h"

namespace engine::testing {
namespace event_allocations_test {
namespace {

struct Listener {
    int heard = 0;
    Event<int>* event = nullptr;
    Listener* other = nullptr;
    void hear(int n) { heard += n; }
    void alsoHear(int n) { heard += 10 * n; }
    // Takes the other listener off in the middle of the raise, then raises again inside it.
    void takeOff(int n) {
        event->remove(other, &Listener::hear);
        if (n > 1) event->raise(n - 1);
    }
};

TEST(EventAllocations, FirstListenersAndRaisesOfAFreshEventAllocateNothing) {
    auto fresh = std::make_unique<Event<int>>();
    Listener a, b;
    redrun_testing::AllocationsDuring during;
    fresh->add(&a, &Listener::hear);
    fresh->add(&b, &Listener::alsoHear);
    fresh->raise(2);
    fresh->remove(&a, &Listener::hear);
    fresh->raise(1);
    EXPECT_EQ(during.allocations(), 0u);
    EXPECT_EQ(during.frees(), 0u);
    EXPECT_EQ(a.heard, 2);
    EXPECT_EQ(b.heard, 30);
}

TEST(EventAllocations, RemovalsAndNestedRaisesWhileRaisingAllocateNothing) {
    auto fresh = std::make_unique<Event<int>>();
    Listener a, remover;
    remover.event = fresh.get();
    remover.other = &a;
    fresh->add(&remover, &Listener::takeOff);
    fresh->add(&a, &Listener::hear);
    redrun_testing::AllocationsDuring during;
    fresh->raise(3);
    fresh->add(&a, &Listener::hear);
    fresh->raise(1);
    EXPECT_EQ(during.allocations(), 0u);
    EXPECT_EQ(during.frees(), 0u);
    EXPECT_EQ(a.heard, 0) << "taken off before its turn each time";
    EXPECT_EQ(fresh->size(), 1u);
}

TEST(EventAllocations, SwitchingATreeOffAndOnAllocatesNothingFromTheFirstTime) {
    Stage stage;
    SceneObject& root = stage.createObject("root");
    for (int i = 0; i < 20; ++i) stage.createObject("child").setParent(&root);
    redrun_testing::AllocationsDuring during;
    root.setActive(false);
    root.setActive(true);
    EXPECT_EQ(during.allocations(), 0u);
    EXPECT_EQ(during.frees(), 0u);
    EXPECT_TRUE(root.children().back()->activeInHierarchy());
}

}  // namespace
}  // namespace event_allocations_test
}  // namespace engine::testing

// Events: (receiver, method) identity and the snapshot rule while raising.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace {

struct Listener {
    Event<int>* event = nullptr;
    std::vector<std::string>* calls = nullptr;
    void first(int v) {
        calls->push_back("first " + std::to_string(v));
        event->remove(this, &Listener::first);
        event->add(this, &Listener::second);
    }
    void second(int v) { calls->push_back("second " + std::to_string(v)); }
    void third(int v) { calls->push_back("third " + std::to_string(v)); }
};

TEST(Event, AHandlerThatRemovesItselfAndAddsAnotherKeepsTheSnapshot) {
    Event<int> e;
    std::vector<std::string> calls;
    Listener l{&e, &calls};
    e.add(&l, &Listener::first);
    e.add(&l, &Listener::third);
    e.raise(1);  // "second" joins only for the next raise
    e.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "third 2", "second 2"}));
}

TEST(Event, RemoveTakesTheSamePairOnly) {
    Event<int> e;
    std::vector<std::string> calls;
    Listener a{&e, &calls}, b{&e, &calls};
    e.add(&a, &Listener::third);
    e.add(&b, &Listener::third);
    e.add(&a, &Listener::second);
    e.remove(&a, &Listener::third);
    e.remove(&b, &Listener::second);  // never added: nothing happens
    e.raise(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"third 5", "second 5"}));
    Event<> empty;
    empty.raise();  // nothing to call
    EXPECT_TRUE(empty.empty());
}

class Counter : public Component {
public:
    int count = 0;
    void hit() { ++count; }
};

TEST(Event, HandlersOfDestroyedComponentsAreSkipped) {
    Stage stage;
    Event<> e;
    auto& alive = stage.createObject("a").addComponent<Counter>();
    auto& gone = stage.createObject("g").addComponent<Counter>();
    e.add(&gone, &Counter::hit);
    e.add(&alive, &Counter::hit);
    destroyNow(gone.object());
    e.raise();
    EXPECT_EQ(alive.count, 1);
    EXPECT_EQ(e.size(), 1u);
}

}  // namespace
}  // namespace engine::testing

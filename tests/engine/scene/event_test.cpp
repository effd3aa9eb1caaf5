// Events: (receiver, method) identity and the snapshot rule while raising.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace event_test {
namespace {

// Raises events at plain objects and at components, and checks who is called and in what order.
// Plain listeners write to a shared list of calls, which shows that a raise works on the handlers
// present when it began. Components add rules of their own: a destroyed one is skipped, a throwing
// one is logged without stopping the others, and one joined through listen hears the event only
// while it is enabled.
struct Listener {
    Event<int>* event = nullptr;
    std::vector<std::string>* calls = nullptr;
    // Changes the event's handler list from inside a raise, taking itself out and adding second at
    // the end.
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
    // The first raise runs over first and third, though first has already left and second has
    // joined by the time third is called. The list is then third, second, which gives the order
    // for 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "third 2", "second 2"}));
}

TEST(Event, RemoveTakesTheSamePairOnly) {
    Event<int> e;
    std::vector<std::string> calls;
    // Two receivers of the same type share the method third, so neither the receiver nor the
    // method alone is enough to pick a handler.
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
    // The component goes without being removed from the event. After the raise the size is 1, so
    // its stale entry no longer counts.
    destroyNow(gone.object());
    e.raise();
    EXPECT_EQ(alive.count, 1);
    EXPECT_EQ(e.size(), 1u);
}

class Thrower : public Component {
public:
    void fail() { throw std::runtime_error("no luck"); }
};

TEST(Event, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    Stage stage;
    Event<> e;
    auto& before = stage.createWith<Counter>("Before");
    auto& thrower = stage.createWith<Thrower>("Thrower");
    auto& after = stage.createWith<Counter>("After");
    e.add(&before, &Counter::hit);
    // Added between the two counters, so after.count shows that the raise went on past the
    // exception.
    e.add(&thrower, &Thrower::fail);
    e.add(&after, &Counter::hit);
    e.raise();
    EXPECT_EQ(before.count, 1);
    EXPECT_EQ(after.count, 1);
    // The logged text joins the component's class, the name of its object and the exception's
    // message.
    EXPECT_EQ(
        stage.log().count(LogLevel::Error, "Thrower.event handler failed on Thrower: no luck"), 1);
}

// Listens for as long as it is enabled, with no add/remove pair of its own.
class Listening : public Component {
public:
    Event<int>* event = nullptr;
    std::vector<int> heard;
    void hear(int v) { heard.push_back(v); }

protected:
    // Dereferences event, so the field must be set before the object first becomes active. The
    // call is made once per component, and later enabling does not repeat it.
    void onCreate() override { listen(*event, &Listening::hear); }
};

TEST(Event, AListeningComponentHearsOnlyWhileEnabled) {
    Stage stage;
    Event<int> e;
    auto& o = stage.createObject("Listener");
    // Holds onCreate back until event has been assigned, since adding a component to an active
    // object creates it at once.
    o.setActive(false);
    auto& l = o.addComponent<Listening>();
    l.event = &e;
    e.raise(0);  // not created yet
    o.setActive(true);
    e.raise(1);
    l.setEnabled(false);
    e.raise(2);
    l.setEnabled(true);
    e.raise(3);
    o.setActive(false);  // a pooled object hears nothing
    e.raise(4);
    o.setActive(true);
    e.raise(5);
    // 0 came before creation, 2 while the component was disabled and 4 while its object was
    // inactive, which leaves 1, 3 and 5.
    EXPECT_EQ(l.heard, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(e.size(), 1u);  // joined once, however often it came back
    destroyNow(o);
    EXPECT_TRUE(e.empty());
}

TEST(Event, AListenerOutlivingItsEventIsFine) {
    Stage stage;
    auto& o = stage.createObject("Listener");
    o.setActive(false);
    auto& l = o.addComponent<Listening>();
    {
        // Ends with the inner block while the component is still enabled and joined to it.
        Event<int> shortLived;
        l.event = &shortLived;
        o.setActive(true);
        shortLived.raise(7);
    }
    o.setActive(false);  // leaves an event that is gone
    o.setActive(true);
    EXPECT_EQ(l.heard, (std::vector<int>{7}));
    EXPECT_EQ(stage.log().count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace event_test
}  // namespace engine::testing

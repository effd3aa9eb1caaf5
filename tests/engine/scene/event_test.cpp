// Events: (receiver, method) identity and what a raise calls when handlers change the list.
#include <gtest/gtest.h>

#include <memory>

#include "engine/testing/stage.h"

namespace engine::testing {
namespace event_test {
namespace {

// The tests fill this with braces, so the order of the two pointers matters. The event is used
// only by first(); the other handlers need just the call list.
struct Listener {
    Event<int>* event = nullptr;
    std::vector<std::string>* calls = nullptr;
    // Changes the list while the raise that called it is still going through it.
    void first(int v) {
        calls->push_back("first " + std::to_string(v));
        event->remove(this, &Listener::first);
        event->add(this, &Listener::second);
    }
    void second(int v) { calls->push_back("second " + std::to_string(v)); }
    void third(int v) { calls->push_back("third " + std::to_string(v)); }
};

// The list goes from first, third to third, second during the first raise. The addition goes to
// the end, which is why third comes before second in the second raise.
TEST(Event, AHandlerThatRemovesItselfAndAddsAnotherWaitsForTheNextRaise) {
    Event<int> e;
    std::vector<std::string> calls;
    Listener l{&e, &calls};
    e.add(&l, &Listener::first);
    e.add(&l, &Listener::third);
    e.raise(1);  // "second" joins only for the next raise
    e.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "third 2", "second 2"}));
}

// Two receivers share a method and one receiver has two methods, so matching on either half alone
// would remove too much. What stays is third on b and second on a, in the order they were added.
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
    // The doomed component is added first, so the raise has to get past it to reach the living
    // one. Its count cannot be checked afterwards, as the reference no longer points to an object.
    e.add(&gone, &Counter::hit);
    e.add(&alive, &Counter::hit);
    destroyNow(gone.object());
    e.raise();
    EXPECT_EQ(alive.count, 1);
    EXPECT_EQ(e.size(), 1u);
}

class Thrower : public Component {
public:
    void fail() { throw std::runtime_error("no luck"); }
};

// The thrower stands between two counters: the first shows that the raise began, the last that the
// exception did not end it. The message names the component type, the object and the exception's
// text.
TEST(Event, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    Stage stage;
    Event<> e;
    auto& before = stage.createWith<Counter>("Before");
    auto& thrower = stage.createWith<Thrower>("Thrower");
    auto& after = stage.createWith<Counter>("After");
    e.add(&before, &Counter::hit);
    e.add(&thrower, &Thrower::fail);
    e.add(&after, &Counter::hit);
    stage.log().expect(LogLevel::Error, "Thrower.event handler failed on Thrower: no luck");
    e.raise();
    EXPECT_EQ(before.count, 1);
    EXPECT_EQ(after.count, 1);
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
    // Dereferences the event, so the pointer must be set before the component is created. The
    // tests therefore add it to an inactive object, set the pointer and only then activate the
    // object.
    void onCreate() override { listen(*event, &Listening::hear); }
};

// Raises 0, 2 and 4 fall while the component is not yet created, disabled, or on an inactive
// object, so 1, 3 and 5 are left. Both ways of switching it off, and back on, must have the same
// effect.
TEST(Event, AListeningComponentHearsOnlyWhileEnabled) {
    Stage stage;
    Event<int> e;
    auto& o = stage.createObject("Listener");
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

// Switches another listener off when it hears, as a game-over handler stops the player.
class Switcher : public Component {
public:
    Event<int>* event = nullptr;
    Component* target = nullptr;
    void hear(int) { target->setEnabled(false); }

protected:
    void onCreate() override { listen(*event, &Switcher::hear); }
};

TEST(Event, AComponentDisabledByAnEarlierHandlerDoesNotHearTheSameRaise) {
    Stage stage;
    Event<int> e;
    auto& switcherObject = stage.createObject("Switcher");
    switcherObject.setActive(false);
    auto& switcher = switcherObject.addComponent<Switcher>();
    switcher.event = &e;
    auto& listenerObject = stage.createObject("Listener");
    listenerObject.setActive(false);
    auto& listener = listenerObject.addComponent<Listening>();
    listener.event = &e;
    switcher.target = &listener;
    // Activation creates the component and so joins it to the event. The switcher goes first to
    // get the earlier turn.
    switcherObject.setActive(true);
    listenerObject.setActive(true);
    e.raise(1);
    EXPECT_TRUE(listener.heard.empty());  // off before its turn came
    listener.setEnabled(true);            // joins again, after the switcher
    e.raise(2);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(e.size(), 1u);
}

// Removes a later handler and adds it back within one raise.
struct Remover {
    Event<int>* event = nullptr;
    Listener* other = nullptr;
    bool readd = false;
    void hear(int) {
        event->remove(other, &Listener::third);
        if (readd) event->add(other, &Listener::third);
    }
};

// The list is second, remover, third, second. In the first raise third is gone before its turn,
// and added back it joins behind the end of that raise, so only the two calls of second are heard.
// The same receiver may hold the same method twice.
TEST(Event, AHandlerRemovedDuringARaiseIsNotCalledFromItsRemovalOn) {
    std::vector<std::string> calls;
    Listener other{nullptr, &calls};
    for (bool readd : {false, true}) {
        SCOPED_TRACE(readd ? "added back" : "removed");
        calls.clear();
        Event<int> e;
        other.event = &e;
        Remover remover{&e, &other, readd};
        e.add(&other, &Listener::second);
        e.add(&remover, &Remover::hear);
        e.add(&other, &Listener::third);
        e.add(&other, &Listener::second);
        e.raise(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"second 1", "second 1"}));
        EXPECT_EQ(e.contains(&other, &Listener::third), readd);
        EXPECT_EQ(e.size(), readd ? 4u : 3u);
        calls.clear();
        // The remover has to leave first, or the second raise would take third off again and not
        // show where it was put back.
        e.remove(&remover, &Remover::hear);
        e.raise(2);  // an addition back joins at the end
        EXPECT_EQ(calls, readd ? (std::vector<std::string>{"second 2", "second 2", "third 2"})
                               : (std::vector<std::string>{"second 2", "second 2"}));
    }
}

// Raises its own event again from inside, then removes a handler in the inner raise.
struct Nester {
    Event<int>* event = nullptr;
    Listener* other = nullptr;
    void hear(int v) {
        // Ends the recursion: a raise of 2 nests a raise of 1 and then of 0.
        if (v == 0) return;
        event->raise(v - 1);
        event->remove(other, &Listener::third);
    }
};

// In raise 0 the nester returns at once and third is called. Back in raise 1 the nester removes
// third, so neither that raise nor the outer one reaches it, and the second removal finds nothing.
TEST(Event, ARemovalInANestedRaiseHoldsForTheOuterOne) {
    std::vector<std::string> calls;
    Event<int> e;
    Listener other{&e, &calls};
    Nester nester{&e, &other};
    e.add(&nester, &Nester::hear);
    e.add(&other, &Listener::third);
    e.raise(2);
    // The innermost raise (0) calls third before any removal; the ones around it do not.
    EXPECT_EQ(calls, (std::vector<std::string>{"third 0"}));
    EXPECT_EQ(e.size(), 1u);
}

// Clears or destroys the event it hears.
struct Ender {
    Event<int>* event = nullptr;
    std::unique_ptr<Event<int>>* owner = nullptr;
    // With an owner set, this destroys the event while its raise is still running, so the raise
    // must not touch the event after the handler returns.
    void hear(int) {
        if (owner)
            owner->reset();
        else
            event->clear();
    }
};

TEST(Event, AnEventClearedOrDestroyedByAHandlerCallsNoOneMore) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cleared");
        std::vector<std::string> calls;
        auto e = std::make_unique<Event<int>>();
        Listener other{e.get(), &calls};
        Ender ender{e.get(), destroy ? &e : nullptr};
        e->add(&other, &Listener::second);
        e->add(&ender, &Ender::hear);
        e->add(&other, &Listener::third);
        e->raise(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"second 1"}));
        // Only a cleared event can be looked at again; after the other case the pointer is null.
        // Clearing drops the handlers but leaves an event that takes new ones and raises as
        // before.
        if (!destroy) {
            EXPECT_TRUE(e->empty());
            e->add(&other, &Listener::third);
            e->raise(2);
            EXPECT_EQ(calls, (std::vector<std::string>{"second 1", "third 2"}));
        }
    }
}

}  // namespace
}  // namespace event_test
}  // namespace engine::testing

#pragma once
// A list of (receiver, method) handlers.
//
// `add(this, &T::handler)` appends; `remove(this, &T::handler)` removes that same pair.
// `raise(args...)` calls the handlers in the order they were added. Handlers may add or remove
// handlers while it runs: additions wait for the next raise, and a handler removed is not called
// from its removal on, even in the raise under way (a component disabled by an earlier handler of
// the same event does not act). A handler whose receiver is a handled thing that has since been
// destroyed is skipped and dropped. Each handler runs inside
// the failure boundary on its own: one that throws is logged and the rest are still called.
//
// Components usually do not pair add and remove themselves: `Component::listen(event,
// &T::handler)` keeps the handler on the event for as long as the component is enabled.
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/guard.h"
#include "engine/scene/handle.h"

namespace engine {

class Component;

namespace detail {
// "Type.<what> failed on Object" for a component receiver, else "<what> failed".
std::string receiverLabel(HandleId receiver, const char* what);
}  // namespace detail

template <class... Args>
class Event {
public:
    // The list is made here, at load or when a copy is made, with room for the few handlers an
    // event has in play, so the first listener of a pooled copy allocates nothing.
    Event() : entries_(std::make_shared<List>()) { entries_->entries.reserve(kReservedHandlers); }
    // One destroyed by a handler calls no one more in the raise under way.
    ~Event() { clear(); }
    // Listeners hold on to the list itself, so an event is never copied or moved.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class R, class Method>
    void add(R* receiver, Method method) {
        addTo(list(), receiver, method);
    }

    template <class R, class Method>
    void remove(R* receiver, Method method) {
        if (entries_) removeFrom(*entries_, makeKey(receiver, method));
    }

    template <class R, class Method>
    bool contains(R* receiver, Method method) const {
        if (!entries_) return false;
        Key key = makeKey(receiver, method);
        for (const Entry& e : entries_->entries)
            if (e.call && e.key == key) return true;
        return false;
    }

    void raise(Args... args) {
        if (empty()) return;
        // The list is walked in place by index. While any raise of it is under way a removal
        // only empties its entry (erased when the outermost raise ends), so indices stay put and
        // a removed handler is not called from its removal on; additions go past the end this
        // raise started with and wait for the next one. Entries are copied out before the call,
        // as a handler's addition may move them. Holding the list keeps it for the rest of the
        // raise should a handler destroy the event. Nothing here allocates.
        std::shared_ptr<List> held = entries_;
        List& list = *held;
        const std::size_t count = list.entries.size();
        ++list.raising;
        struct Leave {
            List& list;
            ~Leave() {
                if (--list.raising == 0 && list.holes) compact(list);
            }
        } leave{list};
        for (std::size_t i = 0; i < count && i < list.entries.size(); ++i) {
            const Entry e = list.entries[i];
            if (!e.call) continue;
            if (!e.alive.isNone() && !detail::resolveHandle(e.alive)) {
                vacate(list, i);
                continue;
            }
            guarded([&] { e.call(e.key, args...); },
                    [&] { return detail::receiverLabel(e.alive, "event handler"); });
        }
    }

    void clear() {
        if (!entries_) return;
        if (entries_->raising == 0) {
            entries_->entries.clear();
            return;
        }
        for (std::size_t i = 0; i < entries_->entries.size(); ++i) vacate(*entries_, i);
    }
    bool empty() const { return size() == 0; }
    std::size_t size() const {
        if (!entries_) return 0;
        std::size_t n = 0;
        for (const Entry& e : entries_->entries)
            if (e.call) ++n;
        return n;
    }

private:
    friend class Component;
    struct Key {
        const void* receiver = nullptr;
        const std::type_info* methodType = nullptr;
        unsigned char method[32]{};
        bool operator==(const Key& o) const {
            return receiver == o.receiver && *methodType == *o.methodType &&
                   std::memcmp(method, o.method, sizeof method) == 0;
        }
    };
    struct Entry {
        Key key;
        HandleId alive;  // none for receivers that are not handled things
        void (*call)(const Key& key, Args... args) = nullptr;
    };
    struct List {
        std::vector<Entry> entries;  // a removed entry has no call until it is erased
        int raising = 0;             // raises of this list under way, nested ones included
        bool holes = false;          // entries were removed while raising
    };
    // Handlers an event keeps room for: above what play reaches (a pooled copy's event has a
    // handler or two).
    static constexpr std::size_t kReservedHandlers = 4;

    template <class R, class Method>
    static Key makeKey(R* receiver, Method method) {
        static_assert(sizeof(Method) <= sizeof(Key::method), "method pointer too large");
        static_assert(std::is_trivially_copyable_v<Method>);
        Key k;
        k.receiver = static_cast<const void*>(receiver);
        k.methodType = &typeid(Method);
        std::memcpy(k.method, &method, sizeof(Method));
        return k;
    }
    template <class R, class Method>
    static void invoke(const Key& key, Args... args) {
        Method method;
        std::memcpy(&method, key.method, sizeof(Method));
        R* receiver = static_cast<R*>(const_cast<void*>(key.receiver));
        (receiver->*method)(args...);
    }
    template <class R, class Method>
    static void addTo(List& list, R* receiver, Method method) {
        Entry e;
        e.key = makeKey(receiver, method);
        if constexpr (std::is_base_of_v<Handled, R>) e.alive = receiver->handle();
        e.call = &invoke<R, Method>;
        list.entries.push_back(e);
    }
    static void removeFrom(List& list, const Key& key) {
        for (std::size_t i = 0; i < list.entries.size(); ++i)
            if (list.entries[i].call && list.entries[i].key == key) {
                if (list.raising == 0)
                    list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(i));
                else
                    vacate(list, i);
                return;
            }
    }
    static void vacate(List& list, std::size_t i) {
        list.entries[i].call = nullptr;
        list.holes = true;
    }
    static void compact(List& list) {
        std::erase_if(list.entries, [](const Entry& e) { return !e.call; });
        list.holes = false;
    }
    List& list() {
        if (!entries_) entries_ = std::make_shared<List>();
        return *entries_;
    }
    std::shared_ptr<List> entries_;  // shared with listeners
};

}  // namespace engine

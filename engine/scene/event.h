#pragma once
// A list of (receiver, method) handlers.
//
// `add(this, &T::handler)` appends; `remove(this, &T::handler)` removes that same pair.
// `raise(args...)` calls a snapshot of the list taken when the raise begins, in the order the
// handlers were added, so handlers may add or remove handlers while it runs: additions wait
// for the next raise, removals are still called this once. A handler whose receiver is a
// handled thing that has since been destroyed is skipped and dropped. Each handler runs inside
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
    Event() : entries_(std::make_shared<List>()) {
        entries_->reserve(kReservedHandlers);
        reserveSnapshots();
    }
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
        for (const Entry& e : *entries_)
            if (e.key == key) return true;
        return false;
    }

    void raise(Args... args) {
        if (!entries_ || entries_->empty()) return;
        // The snapshot goes into a buffer kept for this depth of nested raises, shared by all
        // events of this signature on the thread, so raising allocates nothing once each depth
        // has seen its longest list. It is read by index: a nested raise may add a depth and
        // move the buffers (not their contents).
        Snapshots& snapshots = snapshotsOfThisThread();
        const std::size_t depth = snapshots.depth;
        if (snapshots.lists.size() == depth) snapshots.lists.emplace_back();
        snapshots.lists[depth].assign(entries_->begin(), entries_->end());
        ++snapshots.depth;
        struct Leave {
            std::size_t& depth;
            ~Leave() { --depth; }
        } leave{snapshots.depth};
        bool dead = false;
        for (std::size_t i = 0; i < snapshots.lists[depth].size(); ++i) {
            const Entry e = snapshots.lists[depth][i];
            if (!e.alive.isNone() && !detail::resolveHandle(e.alive)) {
                dead = true;
                continue;
            }
            guarded([&] { e.call(e.key, args...); },
                    [&] { return detail::receiverLabel(e.alive, "event handler"); });
        }
        if (dead) dropDead();
    }

    void clear() {
        if (entries_) entries_->clear();
    }
    bool empty() const { return !entries_ || entries_->empty(); }
    std::size_t size() const { return entries_ ? entries_->size() : 0; }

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
    using List = std::vector<Entry>;
    // Handlers an event keeps room for, and snapshot depths and lengths made ready for its
    // signature: above what play reaches (a pooled copy's event has a handler or two; raises
    // nest a few deep, the longest list is a scene's listeners of one game-wide event).
    static constexpr std::size_t kReservedHandlers = 4;
    static constexpr std::size_t kReservedDepths = 8;
    static constexpr std::size_t kReservedSnapshot = 64;
    static void reserveSnapshots() {
        Snapshots& snapshots = snapshotsOfThisThread();
        if (!snapshots.lists.empty()) return;
        snapshots.lists.resize(kReservedDepths);
        for (List& l : snapshots.lists) l.reserve(kReservedSnapshot);
    }
    struct Snapshots {
        std::vector<List> lists;  // one per depth of nested raises
        std::size_t depth = 0;
    };
    static Snapshots& snapshotsOfThisThread() {
        thread_local Snapshots snapshots;
        return snapshots;
    }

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
        list.push_back(e);
    }
    static void removeFrom(List& list, const Key& key) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->key == key) {
                list.erase(it);
                return;
            }
    }
    List& list() {
        if (!entries_) entries_ = std::make_shared<List>();
        return *entries_;
    }
    void dropDead() {
        std::erase_if(*entries_, [](const Entry& e) {
            return !e.alive.isNone() && !detail::resolveHandle(e.alive);
        });
    }

    std::shared_ptr<List> entries_;  // shared with listeners
};

}  // namespace engine

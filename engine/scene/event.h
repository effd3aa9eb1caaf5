#pragma once
// A list of (receiver, method) handlers.
//
// `add(this, &T::handler)` appends; `remove(this, &T::handler)` removes that same pair.
// `raise(args...)` calls a snapshot of the list taken when the raise begins, in the order the
// handlers were added, so handlers may add or remove handlers while it runs: additions wait
// for the next raise, removals are still called this once. A handler whose receiver is a
// handled thing that has since been destroyed is skipped and dropped.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

template <class... Args>
class Event {
public:
    template <class R, class Method>
    void add(R* receiver, Method method) {
        Entry e;
        e.key = makeKey(receiver, method);
        if constexpr (std::is_base_of_v<Handled, R>) e.alive = receiver->handle();
        e.call = [receiver, method](Args... args) { std::invoke(method, receiver, args...); };
        entries_.push_back(std::move(e));
    }

    template <class R, class Method>
    void remove(R* receiver, Method method) {
        Key key = makeKey(receiver, method);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.key == key; });
        if (it != entries_.end()) entries_.erase(it);
    }

    template <class R, class Method>
    bool contains(R* receiver, Method method) const {
        Key key = makeKey(receiver, method);
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    }

    void raise(Args... args) {
        if (entries_.empty()) return;
        std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            if (!e.alive.isNone() && !detail::resolveHandle(e.alive)) {
                dropDead();
                continue;
            }
            e.call(args...);
        }
    }

    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Key {
        const void* receiver = nullptr;
        const std::type_info* methodType = nullptr;
        std::array<unsigned char, 32> method{};
        bool operator==(const Key& o) const {
            return receiver == o.receiver && *methodType == *o.methodType && method == o.method;
        }
    };
    struct Entry {
        Key key;
        HandleId alive;  // none for receivers that are not handled things
        std::function<void(Args...)> call;
    };

    template <class R, class Method>
    static Key makeKey(R* receiver, Method method) {
        static_assert(sizeof(Method) <= 32, "method pointer too large for an event key");
        Key k;
        k.receiver = static_cast<const void*>(receiver);
        k.methodType = &typeid(Method);
        std::memcpy(k.method.data(), &method, sizeof(Method));
        return k;
    }

    void dropDead() {
        std::erase_if(entries_, [](const Entry& e) {
            return !e.alive.isNone() && !detail::resolveHandle(e.alive);
        });
    }

    std::vector<Entry> entries_;
};

}  // namespace engine

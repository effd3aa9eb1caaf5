#pragma once
// Handles to engine-owned things (scene objects and components).
//
// Every handled thing gets an id of index + generation, as Box2D v3 does for bodies; index 0
// means none. When the thing is destroyed its slot's generation moves on, so every Ref to it
// reads as none from then on, exactly like a Ref that was never set. The table is process-wide
// so that a Ref can be dereferenced without knowing which engine made it.
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool isNone() const { return index == 0; }
    constexpr bool operator==(const HandleId&) const = default;
};

class Handled;

namespace detail {
HandleId registerHandle(Handled* target);
void releaseHandle(HandleId id);

struct HandleSlot {
    Handled* target = nullptr;
    std::uint32_t generation = 1;
};
// The table's slots as the inline lookup reads them, set again whenever the table grows (none
// before the first handle; slot 0 stays empty, so index 0 reads none).
extern const HandleSlot* handleSlots;
extern std::uint32_t handleSlotCount;

// Inline: every Ref dereference comes through here.
inline Handled* resolveHandle(HandleId id) {
    if (id.index >= handleSlotCount) return nullptr;
    const HandleSlot& s = handleSlots[id.index];
    return s.generation == id.generation ? s.target : nullptr;
}
}  // namespace detail

// Base of everything a Ref can point at.
class Handled {
public:
    Handled() : handle_(detail::registerHandle(this)) {}
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    virtual ~Handled() { releaseHandle(); }

    HandleId handle() const { return handle_; }
    // True once the engine has destroyed this thing (its memory may still be around).
    bool isReleased() const { return handle_.isNone(); }

protected:
    // Called by the engine when the thing is destroyed; every Ref to it reads none afterwards.
    void releaseHandle() {
        if (!handle_.isNone()) detail::releaseHandle(handle_);
        handle_ = {};
    }

private:
    HandleId handle_;
};

// Thrown when code dereferences a Ref that reads none.
class MissingObject : public std::runtime_error {
public:
    explicit MissingObject(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void throwMissingObject(const std::type_info& type);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}                  // NOLINT: none converts implicitly, as for pointers
    Ref(T* target) : id_(idOf(target)) {}   // NOLINT: a live pointer converts implicitly
    Ref(T& target) : id_(idOf(&target)) {}  // NOLINT

    template <class U>
    requires(std::convertible_to<U*, T*> && !std::same_as<U, T>) Ref(const Ref<U>& other)
        : id_(idOf(other.get())) {}  // NOLINT: upcasts are implicit

    // The target, or nullptr when it was destroyed or never set.
    T* get() const {
        Handled* h = detail::resolveHandle(id_);
        if (!h) return nullptr;
        if constexpr (std::is_base_of_v<Handled, T>) {
            return static_cast<T*>(h);
        } else {
            return dynamic_cast<T*>(h);
        }
    }
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* p = get();
        if (!p) throwMissingObject(typeid(T));
        return *p;
    }
    explicit operator bool() const { return get() != nullptr; }

    // Casts to a more derived type; none when the target is not one.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    HandleId id() const { return get() ? id_ : HandleId{}; }

    // Two Refs are equal when they read the same target (two dead Refs are both none).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return id() == other.id();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    static HandleId idOf(T* target) {
        if (!target) return {};
        if constexpr (std::is_base_of_v<Handled, T>) {
            return target->handle();
        } else {
            auto* h = dynamic_cast<Handled*>(target);
            return h ? h->handle() : HandleId{};
        }
    }
    HandleId id_;
};

}  // namespace engine

#pragma once
// Component classes by name: what scene files name in "component", what copies construct, and the
// name single-instance lookups give the objects they create.
//
// A class carries its registered name, `static constexpr std::string_view kTypeName =
// "PoolAfterTime";`, and is registered once, by the registration function of its folder
// (engine/*/..._components.cpp, game/*/..._components.cpp). Registration is explicit rather
// than by static initialisers, which a static library would silently drop.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace engine {

struct ComponentType {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> make;
    Descriptor settings;
    // The component as the class's own `this`, for the descriptor's accessors.
    void* (*self)(Component*) = nullptr;
};

class ComponentRegistry {
public:
    template <class T>
    requires requires { std::string_view(T::kTypeName); }
    void add() { add<T>(std::string(T::kTypeName)); }
    template <class T>
    void add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        if (auto it = byType_.find(typeid(T)); it != byType_.end()) return;
        auto entry = std::make_unique<ComponentType>();
        entry->name = std::move(name);
        entry->type = typeid(T);
        entry->make = [] { return std::make_unique<T>(); };
        if constexpr (requires(Settings<T> & s) { T::describe(s); }) {
            Settings<T> s(entry->settings);
            T::describe(s);
        }
        entry->self = [](Component* c) -> void* { return static_cast<T*>(c); };
        insert(std::move(entry));
    }

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(const std::type_info& type) const;
    const ComponentType* find(const Component& c) const { return find(typeid(c)); }

private:
    void insert(std::unique_ptr<ComponentType> entry);
    std::unordered_map<std::string, std::unique_ptr<ComponentType>> byName_;
    std::unordered_map<std::type_index, const ComponentType*> byType_;
};

// The process-wide registry.
ComponentRegistry& registry();

template <class T>
void registerComponent(std::string name) {
    registry().add<T>(std::move(name));
}

}  // namespace engine

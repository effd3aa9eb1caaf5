/*
 * Stores component types owned by name and also indexed by C++ type; both lookups give null when
 * nothing matches.
 */
#include "engine/scene/registry.h"

#include "engine/core/assert.h"

namespace engine {

ComponentRegistry& registry() {
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::insert(std::unique_ptr<ComponentType> entry) {
    ENGINE_ASSERT(!byName_.count(entry->name),
                  "two component classes registered as " + entry->name);
    // Taken before the move empties entry; it stays valid when byName_ rehashes, because only the
    // unique_ptr moves, not the ComponentType.
    const ComponentType* raw = entry.get();
    byType_[entry->type] = raw;
    byName_[entry->name] = std::move(entry);
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(const std::type_info& type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace engine

#pragma once
// Creation order: an object's instance id, then a component's place on its object. Whatever
// must not depend on pointers or hash order falls back on it: drawables on one layer and
// order, overlapping buttons, trigger contacts.
#include <compare>
#include <cstddef>
#include <cstdint>

namespace engine {

class Component;

struct CreationOrder {
    std::uint64_t instanceId = 0;
    // The component's index on its object; the component count for one not (or no longer)
    // on the list.
    std::size_t componentIndex = 0;
    friend auto operator<=>(const CreationOrder&, const CreationOrder&) = default;
};

CreationOrder creationOrder(const Component& c);

}  // namespace engine

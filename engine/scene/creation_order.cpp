/*
 * Builds the sort key by a linear scan of the object's component list, so the component must be
 * attached.
 */
#include "engine/scene/creation_order.h"

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace engine {

CreationOrder creationOrder(const Component& c) {
    const auto& list = c.object().components();
    std::size_t index = 0;
    while (index < list.size() && list[index].get() != &c) ++index;
    return {c.object().instanceId(), index};
}

}  // namespace engine

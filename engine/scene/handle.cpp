/*
 * Keeps the process-wide slot table behind handles, reusing freed indices and telling successive
 * occupants apart by generation. The inline lookup reads a separately published pointer and count,
 * which must follow the vector.
 */
#include "engine/scene/handle.h"

#include <vector>

#include "engine/core/type_name.h"

namespace engine {

const detail::HandleSlot* detail::handleSlots = nullptr;
std::uint32_t detail::handleSlotCount = 0;

namespace {
using Slot = detail::HandleSlot;
// Slot 0 stays empty so that index 0 can mean none.
struct Table {
    std::vector<Slot> slots{Slot{}};
    std::vector<std::uint32_t> freeList;
};
// Built on first use, so a handle registered during static initialisation finds it ready.
Table& table() {
    static Table t;
    return t;
}
}  // namespace

HandleId detail::registerHandle(Handled* target) {
    Table& t = table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
        // Growth may move the slots, which would leave the old pointer dangling.
        detail::handleSlots = t.slots.data();
        detail::handleSlotCount = static_cast<std::uint32_t>(t.slots.size());
    }
    t.slots[index].target = target;
    return {index, t.slots[index].generation};
}

void detail::releaseHandle(HandleId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    // A stale id stops here; otherwise its index could enter the free list twice and serve two
    // targets.
    if (s.generation != id.generation) return;
    s.target = nullptr;
    // After {5, 1} is released, slot 5 is next handed out as {5, 2}, and the old id resolves to
    // null.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // wrapped: 0 is never a live generation
    t.freeList.push_back(id.index);
}

void throwMissingObject(const std::type_info& type) {
    throw MissingObject("Ref<" + shortTypeName(type) +
                        "> reads none: its target was destroyed or never set");
}

}  // namespace engine

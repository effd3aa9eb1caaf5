#pragma once
// How a scene's pool stands against its buffers: the copies of each item's template that
// exist (in the pool or in play) against the item's BufferAmount. The pool makes a new copy
// only when none is free, so a count above the buffer means play outgrew it.
#include <string>

#include "engine/engine.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"

namespace game::testing {

// The log's warnings but those the test brought on itself: (with `switchedOff`) the routines
// of spawners the test switched off.
inline std::string unexpectedWarnings(const engine::LogCapture& log, bool switchedOff = false) {
    std::string out;
    for (const auto& l : log.texts(engine::LogLevel::Warning)) {
        if (switchedOff && l.find("routine not started") != std::string::npos) continue;
        out += l + "\n";
    }
    return out;
}

class PoolBuffers {
public:
    explicit PoolBuffers(engine::testing::Stage& stage) : stage_(stage) {}

    // "Name: copies > buffer" for every item over its buffer, or a buffer not filled; empty
    // when each item has exactly its buffer of copies.
    std::string overBuffer() const {
        std::string out;
        for (const auto& item : pool().ObjectPoolItems) {
            const std::string& name = item.ObjectPrefab->name();
            int copies = 0;
            for (const auto& o : stage_.engine().allObjects()) copies += o->name() == name ? 1 : 0;
            if (copies != item.BufferAmount)
                out += name + ": " + std::to_string(copies) + " copies for a buffer of " +
                       std::to_string(item.BufferAmount) + "; ";
        }
        return out;
    }
    // Copies out of the pool now, over every item.
    int copiesHandedOut() const {
        const ObjectPool& p = pool();
        int out = 0;
        for (std::size_t i = 0; i < p.ObjectPoolItems.size(); ++i)
            out += p.ObjectPoolItems[i].BufferAmount - int(p.pooledObjects[i].size());
        return out;
    }

private:
    static const ObjectPool& pool() { return *ObjectPool::instance(); }
    engine::testing::Stage& stage_;
};

}  // namespace game::testing

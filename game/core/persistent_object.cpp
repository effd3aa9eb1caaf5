/*
 * Settles by tag and instance id which duplicate survives a load.
 */
#include "game/core/persistent_object.h"

namespace game {

void PersistentObject::onCreate() {
    engine::SceneObject& own = object();
    for (const auto& other : engine::findObjectsWithTag(own.tag())) {
        // Strictly smaller, so meeting itself in the search does no harm.
        if (other->instanceId() < own.instanceId()) {
            engine::destroyNow(own);
            return;
        }
    }
    engine::keepAcrossLoads(own);
}

}  // namespace game

#include "game/core/pool_object_out_of_bounds.h"

#include "game/core/object_pool.h"

namespace game {

void PoolObjectOutOfBounds::onCreate() {
    _boundsCheck = findComponent<BoundsCheck>();
    listen(_boundsCheck->onLeftBounds, &PoolObjectOutOfBounds::PoolGameObject);
}

void PoolObjectOutOfBounds::PoolGameObject() {
    // None only while the scene's pool is being torn down.
    if (auto pool = ObjectPool::instance()) pool->PoolObject(object());
}

}  // namespace game

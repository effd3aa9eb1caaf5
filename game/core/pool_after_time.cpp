#include "game/core/pool_after_time.h"

#include "engine/engine.h"
#include "game/core/object_pool.h"

namespace game {

void PoolAfterTime::onFrame() {
    _currentTime -= engine::clock().step();
    if (_currentTime > 0) return;
    // None only while the scene's pool is being torn down.
    if (auto pool = ObjectPool::instance()) pool->PoolObject(object());
}

}  // namespace game

#include "game/hazards/destroy_enemy.h"

#include "game/core/object_pool.h"

namespace game {

void DestroyEnemy::Die() {
    if (!objectToPool) return;  // nothing set: nothing to give back
    if (auto pool = ObjectPool::instance()) pool->PoolObject(*objectToPool);
}

}  // namespace game

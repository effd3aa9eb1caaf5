/*
 * Hands out and takes back copies of templates, matched by name. Requests and returns both use
 * FindItem to get an item index, and that index selects the free list in pooledObjects, so the
 * items must keep their order once the lists are built. Whichever comes first, a request, a return
 * or onBegin, builds the lists. A copy leaves from the front of its list, detached from the
 * container, and Store appends it again when it comes back.
 */
#include "game/core/object_pool.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/placement.h"

namespace game {

void ObjectPool::Initialise() {
    // An early request may have built the lists before onBegin runs; a second pass would replace
    // them and lose track of the copies they hold.
    if (_init) return;
    containerObject = &object();
    // Sized before the loop because Store indexes into it. An item without a template keeps an
    // empty list, so later indexes still match.
    pooledObjects.assign(ObjectPoolItems.size(), {});
    for (std::size_t i = 0; i < ObjectPoolItems.size(); ++i) {
        const ObjectPoolItem& item = ObjectPoolItems[i];
        engine::SceneObject* prefab = item.ObjectPrefab.get();
        if (!prefab) {
            // A scene item left without its template: the others still serve.
            engine::log::warning(engine::str("Pool item ", i, " names no template"));
            continue;
        }
        const std::string name = prefab->name();
        pooledObjects[i].reserve(std::size_t(item.BufferAmount));
        for (int n = 0; n < item.BufferAmount; ++n) {
            engine::SceneObject& made = engine::copy(*prefab);
            // Must precede Store, which picks the list by this name. If two items have templates
            // of the same name, the copies of both land in the first one's list.
            made.setName(name);
            made.setActive(false);
            Store(made);
        }
    }
    // Set only after the loop, which is why the loop calls Store: PoolObject would find the flag
    // still false and start building again.
    _init = true;
}

int ObjectPool::FindItem(const std::string& name) const {
    for (std::size_t i = 0; i < ObjectPoolItems.size(); ++i) {
        const engine::SceneObject* prefab = ObjectPoolItems[i].ObjectPrefab.get();
        if (prefab && prefab->name() == name) return static_cast<int>(i);
    }
    return -1;
}

engine::Ref<engine::SceneObject> ObjectPool::GetObjectForType(const std::string& objectType,
                                                              bool onlyPooled) {
    if (!_init) Initialise();
    int index = FindItem(objectType);
    if (index < 0) {
        engine::log::info("No object of type " + objectType + " found");
        return {};
    }
    auto& list = pooledObjects[static_cast<std::size_t>(index)];
    // Nothing in the game destroys a free copy, but should something do so the entry is
    // dropped and the next copy serves.
    while (!list.empty()) {
        engine::Ref<engine::SceneObject> front = list.front();
        list.pop_front();
        if (!front) continue;
        front->setParent(nullptr, false);  // its local placement becomes its world one
        return front;
    }
    if (onlyPooled) {
        engine::log::info("No object of type " + objectType + " found");
        return {};
    }
    // Not null here, since FindItem only returns the index of an item whose template is present.
    engine::SceneObject& prefab = *ObjectPoolItems[static_cast<std::size_t>(index)].ObjectPrefab;
    engine::SceneObject& made = engine::copy(prefab);
    made.setName(prefab.name());
    return made;
}

void ObjectPool::PoolObject(engine::SceneObject& obj) {
    // A give-back before the pool's first frame must land in built lists, after the
    // pre-made copies.
    if (!_init) Initialise();
    Store(obj);
}

void ObjectPool::Store(engine::SceneObject& obj) {
    int index = FindItem(obj.name());
    if (index < 0) {
        engine::log::warning("Object not pooled: " + obj.name());
        return;
    }
    obj.setActive(false);
    obj.setParent(containerObject.get(), true);
    pooledObjects[static_cast<std::size_t>(index)].emplace_back(&obj);
}

void ObjectPool::ShowAt(const engine::Ref<engine::SceneObject>& prefab, engine::Vec3 at) {
    if (!prefab) return;
    auto pool = instance();
    if (!pool) return;
    auto shown = pool->GetObjectForType(prefab->name(), false);
    if (!shown) return;
    shown->placement().setPosition(at);
    shown->setActive(true);
}

long long ObjectPool::pooledCount() {
    if (!engine::Engine::currentOrNull() || IsDestroyed()) return 0;
    long long count = 0;
    // Entries whose object has been destroyed stay listed until a request pops them, so they are
    // tested one by one rather than adding up list sizes.
    for (const auto& list : instance()->pooledObjects)
        for (const auto& entry : list)
            if (entry) ++count;
    return count;
}

}  // namespace game

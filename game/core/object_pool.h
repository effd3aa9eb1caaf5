#pragma once
// The scene's pool of ready-made copies of templates: enemies, pickups, projectiles and the
// rest are never destroyed in play, and new ones are made only when none is free.
//
// Objects are keyed by their template's exact name: a request names the template, and an
// object given back joins the list of the first item whose template bears the object's own
// name, so every copy the pool makes is given exactly that name. Each list is first-in,
// first-out. Free copies are inactive children of the pool's object; a handed-out copy is at
// the top level and inactive (a new one in its template's state) until its caller positions
// and activates it. The pool resets nothing on the objects it hands out or takes back, never
// destroys one and never caps their number. An object given back twice would stand in its
// list twice: callers give back once per hand-out.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/settings.h"
#include "game/core/ring_queue.h"
#include "game/core/singleton.h"

namespace game {

// One kind of pooled object, set in the scene.
struct ObjectPoolItem {
    engine::Ref<engine::SceneObject> ObjectPrefab;  // its name is the item's key
    int BufferAmount = 1;                           // copies made when the pool initialises

    static void describe(engine::Settings<ObjectPoolItem>& s) {
        s.field("ObjectPrefab", &ObjectPoolItem::ObjectPrefab)
            .field("BufferAmount", &ObjectPoolItem::BufferAmount)
            .range(0, 1000);
    }
};

class ObjectPool : public Singleton<ObjectPool> {
public:
    static constexpr std::string_view kTypeName = "ObjectPool";
    std::vector<ObjectPoolItem> ObjectPoolItems;
    // The free copies, one list per item at the item's index. Built by the pool itself.
    std::vector<RingQueue<engine::Ref<engine::SceneObject>>> pooledObjects;

    static void describe(engine::Settings<ObjectPool>& s) {
        s.field("ObjectPoolItems", &ObjectPool::ObjectPoolItems)
            .copiesAhead([](const ObjectPool& pool, const engine::AddCopies& add) {
                for (const ObjectPoolItem& item : pool.ObjectPoolItems)
                    add(item.ObjectPrefab.get(), item.BufferAmount);
            });
    }

    // A free copy, or with onlyPooled false a new one when none is free; none for a name no
    // item has (logged as information). The first request initialises the pool.
    engine::Ref<engine::SceneObject> GetObjectForType(const std::string& objectType,
                                                      bool onlyPooled);
    // Gives an object back: inactive, under the pool, keeping its world position. An object
    // whose name no item has is logged as a warning and left as it is.
    void PoolObject(engine::SceneObject& obj);

    // A copy of `prefab` put at `at` and switched on: the hit and shield effects. Nothing when
    // no template is set, the scene has no pool, or the pool has no item of that name.
    static void ShowAt(const engine::Ref<engine::SceneObject>& prefab, engine::Vec3 at);

    // Copies waiting in the scene's pool now; 0 when there is none. For the debug overlay.
    static long long pooledCount();

protected:
    engine::Ref<engine::SceneObject> containerObject;

    void onBegin() override { Initialise(); }

private:
    // Builds and fills the lists, once: before the first frame or on the first request.
    void Initialise();
    // PoolObject without the first-use initialisation (which itself stores through this).
    void Store(engine::SceneObject& obj);
    // The index of the first item whose template is named `name`; -1 for none.
    int FindItem(const std::string& name) const;

    bool _init = false;
};

}  // namespace game

#pragma once
// The base of every behaviour. The engine alone calls the hooks:
//
//   onCreate   once, the first time the object is active (at once for an object made active)
//   onEnable   each time the component becomes active-and-enabled
//   onDisable  each time it stops being so
//   onBegin    once, before the component's first frame
//   onFrame    once per frame while active and enabled
//   onContact  once per physics step of a lasting trigger contact
//   onDestroy  when the object is destroyed (after onDisable)
//   onQuit     when the application quits
//
// Every hook runs inside the failure boundary: an exception aborts that one call, is logged as
// an error naming the component type and the hook, and the frame goes on.
#include <string>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace engine {

class SceneObject;
class Placement;
class Collider2D;
class Engine;
class PhysicsWorld;

class Component : public Handled {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const;
    Placement& placement() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    // Runs onEnable or onDisable inside the call when the component's live state changes.
    void setEnabled(bool enabled);
    // The object is active in the hierarchy and the component is enabled.
    bool isActiveAndEnabled() const;

    // The registered class name ("PoolAfterTime"), for logs and scene files.
    std::string typeName() const;

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Lookups on this component's object; see SceneObject.
    template <class T>
    Ref<T> findComponent() const;
    template <class T>
    std::vector<Ref<T>> findComponents() const;
    template <class T>
    Ref<T> findComponentInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> findComponentInParent() const;

protected:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onBegin() {}
    virtual void onFrame() {}
    virtual void onContact(Collider2D& /*other*/) {}
    virtual void onDestroy() {}
    virtual void onQuit() {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class PhysicsWorld;  // delivers onContact after each physics step
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;      // onCreate has run
    bool live_ = false;         // between onEnable and onDisable
    bool begun_ = false;        // onBegin has run
    bool beginQueued_ = false;  // waiting for the next begin pass
};

}  // namespace engine

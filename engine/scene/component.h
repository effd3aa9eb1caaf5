#pragma once
// The base of every behaviour. The engine alone calls the hooks:
//
//   onCreate   once, the first time the object is active (at once for an object made active)
//   onEnable   each time the component becomes active-and-enabled
//   onDisable  each time it stops being so
//   onBegin    once, before the component's first onFrame or onContact
//   onFrame    once per frame while active and enabled
//   onContact  once per physics step of a lasting trigger contact
//   onDestroy  when the object is destroyed (after onDisable)
//   onQuit     when the application quits
//
// Every hook runs inside the failure boundary: an exception aborts that one call, is logged as
// an error naming the component type and the hook ("Type.hook failed on Object: reason"), and
// the frame goes on. The lifecycle itself lives in SceneObjects (scene_objects.h).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/guard.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace engine {

class SceneObject;
class SceneObjects;
class Placement;
class Collider2D;
class Engine;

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

    // Keeps `handler` on `event` for as long as this component is active and enabled: it
    // joins just before onEnable and leaves just after onDisable (at once when already so).
    // Usually called in onCreate. An event that goes away first is simply left behind.
    template <class T, class... Args, class... Params>
    void listen(Event<Args...>& event, void (T::*handler)(Params...)) {
        static_assert(std::is_base_of_v<Component, T>, "listen with a method of the component");
        T* self = static_cast<T*>(this);
        event.list();  // made now, so the listener can hold on to it
        std::weak_ptr<typename Event<Args...>::List> list = event.entries_;
        listened_.push_back([list, self, handler](bool join) {
            auto entries = list.lock();
            if (!entries) return;
            if (join)
                Event<Args...>::addTo(*entries, self, handler);
            else
                Event<Args...>::removeFrom(*entries, Event<Args...>::makeKey(self, handler));
        });
        if (live_) listened_.back()(true);
    }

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
    // Reached only by a component that does not hear contacts: the physics layer then stops
    // sending it any, and skips the pairs in which no component hears them.
    virtual void onContact(Collider2D& /*other*/) { hearsContacts_ = false; }
    virtual void onDestroy() {}
    virtual void onQuit() {}

private:
    friend class SceneObjects;
    friend class SceneObject;  // unhooks its components when it goes
    friend std::string hookLabel(const Component& c, const char* hook);
    void joinEvents(bool join) {
        for (auto& l : listened_) l(join);
    }
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;      // onCreate has run
    bool live_ = false;         // between onEnable and onDisable
    bool begun_ = false;        // onBegin has run
    bool beginQueued_ = false;  // waiting for the next begin pass
    friend class RoutineScheduler;
    std::uint32_t routineCount_ = 0;  // routines it owns that have not finished
    friend class PhysicsWorld;
    bool hearsContacts_ = true;  // until its onContact shows otherwise
    std::vector<std::function<void(bool join)>> listened_;
};

// "Score.onFrame failed on Player": how a failing hook of `c` is named in the log.
std::string hookLabel(const Component& c, const char* hook);

// The failure boundary around one call of game code on behalf of a component.
template <class F>
void callHook(const Component& c, const char* hook, F&& f) {
    guarded(std::forward<F>(f), [&] { return hookLabel(c, hook); });
}

}  // namespace engine

// The lookups above are defined beside the scene object they walk; every user of a component
// gets them, whichever of the two headers it includes first.
#include "engine/scene/scene_object.h"  // IWYU pragma: export

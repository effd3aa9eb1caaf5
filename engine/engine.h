#pragma once
// The engine: owns the scene objects, the clock, the random generator, routines, scenes and
// the frame loop. Game code reaches the running engine through the free functions at the end
// of this file; exactly one engine is current at a time (the program's, or a test's Stage).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/system.h"
#include "engine/time/clock.h"
#include "engine/time/random.h"
#include "engine/time/routine.h"

namespace engine {

class CopyContext;
class SceneManager;
class TemplateLibrary;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }
    SceneManager& scenes() { return *scenes_; }
    TemplateLibrary& templates() { return *templates_; }

    // One whole frame that lasted `realStep` seconds (see System for the order).
    void frame(float realStep);
    bool inFrame() const { return inFrame_; }
    // onQuit for every component, then every object is destroyed. Idempotent.
    void quit();
    bool hasQuit() const { return quit_; }
    // Raised once per frame after input: the application lost focus or went to the background
    // (true) or came back (false).
    Event<bool> onApplicationPause;

    // --- Objects ---
    // A new active object with no components, at the top level of the current scene.
    SceneObject& createObject(std::string name);
    // Destroyed at the end of the frame (with its children).
    void destroy(SceneObject& object);
    // Destroyed within the call: onDisable, then onDestroy, and every Ref to it reads none.
    void destroyNow(SceneObject& object);
    // The object's top-level ancestor survives scene loads.
    void keepAcrossLoads(SceneObject& object);
    // A live copy at the top level of the current scene, active if the source is.
    SceneObject& copy(const SceneObject& source);

    Scene& currentScene() { return *currentScene_; }
    Scene& keptScene() { return *keptScene_; }

    // --- Lookups over the loaded scenes (active objects only, in creation order) ---
    Ref<SceneObject> findObjectWithTag(std::string_view tag) const;
    std::vector<Ref<SceneObject>> findObjectsWithTag(std::string_view tag) const;
    template <class T>
    Ref<T> findFirst() const {
        for (const auto& o : objects_) {
            if (!isLookupVisible(*o)) continue;
            if (auto r = o->findComponent<T>()) return r;
        }
        return {};
    }
    template <class T>
    std::vector<Ref<T>> findAll() const {
        std::vector<Ref<T>> out;
        for (const auto& o : objects_) {
            if (!isLookupVisible(*o)) continue;
            for (auto& r : o->findComponents<T>()) out.push_back(r);
        }
        return out;
    }
    // Live objects of the loaded scenes, active or not, in creation order.
    std::vector<Ref<SceneObject>> allObjects() const;
    std::size_t objectCount() const;

    // --- Systems ---
    template <class T>
    T& system() {
        if (T* s = findSystem<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& s = *owned;
        systems_.push_back({typeid(T), std::move(owned)});
        return s;
    }
    template <class T>
    T* findSystem() const {
        for (const auto& [type, s] : systems_)
            if (type == typeid(T)) return static_cast<T*>(s.get());
        return nullptr;
    }

    // --- Used by scene loading and copying ---
    // A new object that is not yet part of any scene: no hooks run until commit().
    SceneObject& stageObject(std::string name);
    // The first half of copy(): the copied hierarchy as staged objects (root first, parents
    // before children) with their settings, references into it redirected through `context`,
    // which maps every source object and component to its copy.
    std::vector<SceneObject*> stageCopy(const SceneObject& source, CopyContext& context);
    // Puts staged objects into a scene (or the template store) and, for a scene, runs the
    // creation hooks in the given order (parents before children).
    void commit(const std::vector<SceneObject*>& staged, Scene* scene);
    void commitAsTemplate(const std::vector<SceneObject*>& staged);
    // Frees staged objects that were never committed (a refused file).
    void discardStaged(const std::vector<SceneObject*>& staged);
    Scene& makeScene(int buildIndex, std::string name, std::filesystem::path file);
    void setCurrentScene(Scene& scene) { currentScene_ = &scene; }
    // Every live object of the scene, in creation order.
    std::vector<SceneObject*> objectsOf(const Scene& scene) const;

    // Recomputes active-in-hierarchy under `object` and runs the hooks that change.
    void refreshActivation(SceneObject& object);
    void refreshComponent(Component& c);
    // The failure boundary around one hook call.
    template <class F>
    void callHook(Component& c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportHookFailure(c, hook, e.what());
        } catch (...) {
            reportHookFailure(c, hook, "unknown exception");
        }
    }
    void reportHookFailure(const Component& c, const char* hook, const std::string& what);

private:
    friend class SceneObject;
    bool isLookupVisible(const SceneObject& o) const {
        return !o.destroyed_ && o.activeInHierarchy_ && !o.isTemplate_ && !o.staged_;
    }
    void forEachSystem(void (System::*phase)(Engine&));
    void runBeginPass();
    void runFramePass();
    void endOfFrame();
    void freeDestroyed();
    void destroyTree(SceneObject& object, bool runHooks);
    void deactivateForDestroy(SceneObject& object);
    std::uint64_t nextInstanceId() { return ++lastInstanceId_; }

    Clock clock_;
    Random random_;
    RoutineScheduler routines_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<TemplateLibrary> templates_;
    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;

    std::vector<std::unique_ptr<SceneObject>> objects_;    // scene objects, creation order
    std::vector<std::unique_ptr<SceneObject>> templateOriginals_;  // templates' originals
    std::vector<std::unique_ptr<SceneObject>> staging_;    // built, not yet committed
    std::vector<Ref<SceneObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingBegin_;
    std::vector<std::unique_ptr<Scene>> sceneRecords_;
    Scene* currentScene_ = nullptr;
    Scene* keptScene_ = nullptr;
    std::uint64_t lastInstanceId_ = 0;
    bool inFrame_ = false;
    bool quit_ = false;
    bool hasDestroyed_ = false;
    Engine* previous_ = nullptr;

    friend class Component;
    void queueBegin(Component& c);
};

// --- The running engine, for game code ---
inline Engine& current() { return Engine::current(); }
inline Clock& clock() { return Engine::current().clock(); }
inline Random& random() { return Engine::current().random(); }
inline SceneObject& createObject(std::string name) {
    return Engine::current().createObject(std::move(name));
}
inline void destroy(SceneObject& object) { Engine::current().destroy(object); }
inline void destroyNow(SceneObject& object) { Engine::current().destroyNow(object); }
inline void keepAcrossLoads(SceneObject& object) { Engine::current().keepAcrossLoads(object); }
inline SceneObject& copy(const SceneObject& source) { return Engine::current().copy(source); }
inline Ref<SceneObject> findObjectWithTag(std::string_view tag) {
    return Engine::current().findObjectWithTag(tag);
}
inline std::vector<Ref<SceneObject>> findObjectsWithTag(std::string_view tag) {
    return Engine::current().findObjectsWithTag(tag);
}
template <class T>
Ref<T> findFirst() {
    return Engine::current().findFirst<T>();
}
template <class T>
std::vector<Ref<T>> findAll() {
    return Engine::current().findAll<T>();
}

}  // namespace engine

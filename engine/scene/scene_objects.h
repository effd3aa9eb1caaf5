#pragma once
// The owner of every scene object and component, and of their whole lifecycle: making
// (now, or staged by a load or copy and committed later), activation and enabling with the
// hooks they run, the begin and frame passes, destroying (now or at the end of the frame),
// the scene records objects belong to, and lookups. Scene objects and components change
// their own state only through here, so this file is where the lifecycle can be read:
//
//   create / stage -> commit: onCreate, onEnable (parents before children, file order)
//   setActive / setEnabled:   onEnable / onDisable inside the call
//   begin pass:               onBegin before a component's first onFrame or onContact
//   destroy(Now):             onDisable, onDestroy, then every Ref to it reads none
//   quit:                     onQuit of every created component, then everything destroyed
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Engine;
class CopyContext;
class RoutineScheduler;

class SceneObjects {
public:
    SceneObjects(Engine& engine, RoutineScheduler& routines);
    ~SceneObjects();
    SceneObjects(const SceneObjects&) = delete;
    SceneObjects& operator=(const SceneObjects&) = delete;

    // --- Making ---
    // A new active object with no components, at the top level of the current scene.
    SceneObject& create(std::string name);
    // A new object that is not yet part of any scene: no hooks run until commit().
    SceneObject& stage(std::string name);
    // Stages a copy of `source` and its children; `ctx` maps every copied object and
    // component to its copy. Settings are copied (references into the copy redirected).
    SceneObject& stageCopy(const SceneObject& source, CopyContext& ctx,
                           std::vector<SceneObject*>& staged);
    // A live copy at the top level of the current scene, active if the source is.
    SceneObject& copy(const SceneObject& source);
    // Puts staged objects into a scene and runs their creation hooks in the given order.
    void commit(const std::vector<SceneObject*>& staged, Scene& scene);
    // Staged objects become a template's original: never active, found by no lookup.
    void commitAsTemplate(const std::vector<SceneObject*>& staged);
    // Frees staged objects that were never committed (a refused file).
    void discard(const std::vector<SceneObject*>& staged);

    // --- Scenes ---
    Scene& currentScene() { return *current_; }
    Scene& keptScene() { return *kept_; }
    // Tears the current scene down (all but what is kept across loads), calls `cleared`, then
    // commits the staged objects as the new current scene.
    void replaceScene(const std::vector<SceneObject*>& staged, int buildIndex,
                      const std::filesystem::path& file, const std::function<void()>& cleared);
    // The object's top-level ancestor and its tree survive scene loads.
    void keepAcrossLoads(SceneObject& object);

    // --- Activation (called by SceneObject and Component) ---
    void setActive(SceneObject& object, bool active);
    void setEnabled(Component& component, bool enabled);
    void setParent(SceneObject& object, SceneObject* parent, bool keepWorld);
    Component& attach(SceneObject& object, std::unique_ptr<Component> component);

    // --- Lifetime ---
    void destroy(SceneObject& object);     // at the end of the frame
    void destroyNow(SceneObject& object);  // within the call
    void quit();

    // --- Frame passes ---
    void beginPass();
    // onBegin now for a live component that has not begun (a contact that comes first).
    void beginIfDue(Component& component);
    void framePass();
    // The end-of-frame destroys; then, once loads are done, the memory of what was destroyed.
    void endOfFrame();
    void freeDestroyed();

    // --- Lookups (active objects of the loaded scenes, creation order) ---
    bool isLookupVisible(const SceneObject& o) const {
        return !o.destroyed_ && o.activeInHierarchy_ && !o.isTemplate_ && !o.staged_;
    }
    const std::vector<std::unique_ptr<SceneObject>>& all() const { return objects_; }
    Ref<SceneObject> findWithTag(std::string_view tag) const;
    std::vector<Ref<SceneObject>> live() const;
    std::size_t liveCount() const;
    std::size_t sceneRecordCount() const { return scenes_.size(); }

private:
    Scene& makeScene(int buildIndex, std::string name, std::filesystem::path file);
    void releaseUnusedScenes();
    void refreshActivation(SceneObject& object);
    void refreshComponent(Component& c);
    void setLive(Component& c, bool live);
    void queueBegin(Component& c);
    std::vector<SceneObject*> objectsOf(const Scene& scene) const;
    std::uint64_t nextInstanceId() { return ++lastInstanceId_; }

    // Working lists of an activation change, one set per nesting depth (hooks may activate
    // other objects), kept so that pooling objects in and out allocates nothing.
    struct Scratch {
        std::vector<SceneObject*> tree;
        std::vector<Ref<SceneObject>> changed;
        std::vector<Ref<Component>> components;
    };
    class ScratchUse;

    Engine& engine_;
    RoutineScheduler& routines_;
    std::vector<std::unique_ptr<SceneObject>> objects_;            // scene objects, creation order
    std::vector<std::unique_ptr<SceneObject>> templateOriginals_;  // templates' originals
    std::vector<std::unique_ptr<SceneObject>> staging_;            // built, not yet committed
    std::vector<Ref<SceneObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingBegin_;
    std::vector<Ref<Component>> beginBatch_;
    std::vector<Ref<SceneObject>> destroyBatch_;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    std::size_t scratchDepth_ = 0;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* current_ = nullptr;
    Scene* kept_ = nullptr;
    std::uint64_t lastInstanceId_ = 0;
    bool hasDestroyed_ = false;
    bool quit_ = false;
};

}  // namespace engine

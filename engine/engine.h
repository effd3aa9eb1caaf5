#pragma once
// The engine: the clock, the random generator, routines, the scene objects and their
// lifecycle (SceneObjects), scenes, templates, the per-frame systems and the services, and the
// frame loop. Game code reaches the running engine through the free functions at the end of
// this file; exactly one engine is current at a time (the program's, or a test's Stage).
//
// One frame:
//   1. calls posted since the last frame began (MainThreadQueue: other threads' work, waited
//      for where a thread promised it, and services answering a request a frame later)
//   2. systems' beginFrame: touch input (with the back key and focus changes), then buttons
//   3. systems' physicsStep: fixed physics steps with their contacts
//   4. onBegin of components that became live since the last begin pass
//   5. onFrame of every live component (object creation order, then component order)
//   6. routines whose wait is over
//   7. end-of-frame destroys and scene loads
//   8. systems' endFrame (sound is mixed), then draw
// The systems are made when the engine starts, in this fixed order: Input, UiInput,
// PhysicsWorld, Mixer, Renderer; a program adds its own (the autopilot, the debug overlay)
// with addSystem, after those. Services with no share of the frame (the screen, the settings
// store, the games service, the advert network, per-class state) are looked up with
// service<T>() and made on first use.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/scene/main_thread_queue.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_objects.h"
#include "engine/system.h"
#include "engine/time/clock.h"
#include "engine/time/random.h"
#include "engine/time/routine.h"

namespace engine {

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
    SceneObjects& objects() { return *objects_; }
    SceneManager& scenes() { return *scenes_; }
    TemplateLibrary& templates() { return *templates_; }
    // Other threads post work for the main thread here (see MainThreadQueue).
    const std::shared_ptr<MainThreadQueue>& mainThread() { return mainThread_; }

    // One whole frame that lasted `realStep` seconds (see the order above).
    void frame(float realStep);
    bool inFrame() const { return inFrame_; }
    // onQuit for every component, then every object is destroyed. Idempotent.
    void quit();
    bool hasQuit() const { return quit_; }
    // Raised in the input step of the frame after the application lost focus or went to the
    // background (true) or came back (false); see Input::applicationPaused.
    Event<bool> onApplicationPause;

    // --- Objects (see SceneObjects) ---
    SceneObject& createObject(std::string name) { return objects_->create(std::move(name)); }
    void destroy(SceneObject& object) { objects_->destroy(object); }
    void destroyNow(SceneObject& object) { objects_->destroyNow(object); }
    void keepAcrossLoads(SceneObject& object) { objects_->keepAcrossLoads(object); }
    SceneObject& copy(const SceneObject& source) { return objects_->copy(source); }
    Scene& currentScene() { return objects_->currentScene(); }
    Scene& keptScene() { return objects_->keptScene(); }

    // --- Lookups over the loaded scenes (active objects only, in creation order) ---
    Ref<SceneObject> findObjectWithTag(std::string_view tag) const {
        return objects_->findWithTag(tag);
    }
    std::vector<Ref<SceneObject>> findObjectsWithTag(std::string_view tag) const {
        std::vector<Ref<SceneObject>> out;
        forEachObjectWithTag(tag, [&](SceneObject& o) { out.emplace_back(&o); });
        return out;
    }
    template <class T>
    Ref<T> findFirst() const {
        for (const auto& o : objects_->all()) {
            if (!objects_->isLookupVisible(*o)) continue;
            if (auto r = o->findComponent<T>()) return r;
        }
        return {};
    }
    template <class T>
    std::vector<Ref<T>> findAll() const {
        std::vector<Ref<T>> out;
        forEach<T>([&](T& c) { out.emplace_back(&c); });
        return out;
    }
    // The same two lookups without a list, for code that runs every frame: `visit` is called
    // with each match in the same order. It may create objects (they are not visited this
    // time) and destroy them at the end of the frame, but not destroy them at once.
    template <class Visit>
    void forEachObjectWithTag(std::string_view tag, Visit&& visit) const {
        const auto& all = objects_->all();
        for (std::size_t i = 0, n = all.size(); i < n; ++i) {
            SceneObject& o = *all[i];
            if (objects_->isLookupVisible(o) && o.tag() == tag) visit(o);
        }
    }
    template <class T, class Visit>
    void forEach(Visit&& visit) const {
        const auto& all = objects_->all();
        for (std::size_t i = 0, n = all.size(); i < n; ++i) {
            SceneObject& o = *all[i];
            if (objects_->isLookupVisible(o)) o.forEachComponent<T>(visit);
        }
    }
    // Live objects of the loaded scenes, active or not, in creation order.
    std::vector<Ref<SceneObject>> allObjects() const { return objects_->live(); }
    std::size_t objectCount() const { return objects_->liveCount(); }

    // --- Systems: a share of every frame ---
    // One of the engine's own systems, or one a program added; asserts that it exists.
    template <class T>
    T& system() {
        T* s = findSystem<T>();
        ENGINE_ASSERT(s, "no such system: add it with addSystem when the program starts");
        return *s;
    }
    template <class T>
    T* findSystem() const {
        for (const auto& [type, s] : systems_)
            if (type == typeid(T)) return static_cast<T*>(s.get());
        return nullptr;
    }
    // A program's own system, after every one already there.
    template <class T>
    T& addSystem() {
        ENGINE_ASSERT(!findSystem<T>(), "a system of this type is already there");
        auto owned = std::make_unique<T>(*this);
        T& s = *owned;
        systems_.push_back({typeid(T), std::move(owned)});
        return s;
    }

    // --- Services: looked up, made on first use, no share of the frame ---
    // Looked up in every frame by much of the engine (the screen, the cameras, the adverts),
    // so by a slot of the type's own, not by comparing types.
    template <class T>
    T& service() {
        const std::size_t slot = serviceSlot<T>();
        if (slot < serviceAt_.size() && serviceAt_[slot])
            return static_cast<Holder<T>*>(serviceAt_[slot])->value;
        auto owned = std::make_unique<Holder<T>>(*this);
        T& value = owned->value;
        // Making it may have made others, and grown the table.
        if (slot >= serviceAt_.size()) serviceAt_.resize(slot + 1, nullptr);
        serviceAt_[slot] = owned.get();
        services_.push_back({slot, std::move(owned)});
        return value;
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        explicit Holder(Engine& e) : value(make(e)) {}
        static T make(Engine& e) {
            if constexpr (std::is_constructible_v<T, Engine&>)
                return T(e);
            else
                return T();
        }
        T value;
    };
    static std::size_t nextServiceSlot();
    template <class T>
    static std::size_t serviceSlot() {
        static const std::size_t slot = nextServiceSlot();
        return slot;
    }
    template <class T>
    void addBuiltIn() {
        systems_.push_back({typeid(T), std::make_unique<T>(*this)});
    }
    void forEachSystem(void (System::*phase)(Engine&));

    Clock clock_;
    Random random_;
    RoutineScheduler routines_{clock_};
    // Services go last: the objects' last hooks (onQuit, onDestroy) may still use them.
    std::vector<std::pair<std::size_t, std::unique_ptr<HolderBase>>> services_;  // made order
    std::vector<HolderBase*> serviceAt_;  // by slot; null where none is made
    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;
    std::unique_ptr<SceneObjects> objects_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<TemplateLibrary> templates_;
    std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();
    bool inFrame_ = false;
    bool quit_ = false;
    Engine* previous_ = nullptr;
};

// --- The running engine, for game code ---
inline Engine& current() {
    return Engine::current();
}
inline Clock& clock() {
    return Engine::current().clock();
}
inline Random& random() {
    return Engine::current().random();
}
inline SceneObject& createObject(std::string name) {
    return Engine::current().createObject(std::move(name));
}
inline void destroy(SceneObject& object) {
    Engine::current().destroy(object);
}
inline void destroyNow(SceneObject& object) {
    Engine::current().destroyNow(object);
}
inline void keepAcrossLoads(SceneObject& object) {
    Engine::current().keepAcrossLoads(object);
}
inline SceneObject& copy(const SceneObject& source) {
    return Engine::current().copy(source);
}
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
template <class Visit>
void forEachObjectWithTag(std::string_view tag, Visit&& visit) {
    Engine::current().forEachObjectWithTag(tag, std::forward<Visit>(visit));
}
template <class T, class Visit>
void forEach(Visit&& visit) {
    Engine::current().forEach<T>(std::forward<Visit>(visit));
}

}  // namespace engine

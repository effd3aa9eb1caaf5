/*
 * Runs the frame loop and carries scene objects from creation to destruction. New objects enter
 * objects_ directly, or wait in staging_ until their settings are complete and commit moves them
 * over. refreshActivation and refreshComponent turn changed flags into onCreate, onEnable and
 * onDisable, and queue onBegin for the next begin pass. destroy only queues a request, destroyNow
 * runs the last hooks and marks the tree, and freeDestroyed releases the memory later, so an
 * object outlives the hooks that end it.
 */
#include "engine/engine.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template_library.h"

namespace engine {
namespace {
Engine* currentEngine = nullptr;

// Depth first, each parent before its children. Appends to out, so a caller that reuses a list
// must clear it first.
void collectTree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (SceneObject* c : root.children()) collectTree(*c, out);
}
}  // namespace

Engine::Engine()
    : scenes_(std::make_unique<SceneManager>(*this)),
      templates_(std::make_unique<TemplateLibrary>(*this)) {
    // Engines nest: the newest is current and the destructor restores the one before it, so they
    // must be destroyed in reverse order of creation.
    previous_ = currentEngine;
    currentEngine = this;
    currentScene_ = &makeScene(-1, "Untitled", {});
    keptScene_ = &makeScene(-1, "KeptAcrossLoads", {});
    keptScene_->isKeptScene = true;
}

Engine::~Engine() {
    // Must come first: onQuit and onDestroy hooks may still use the systems and start routines.
    quit();
    routines_.clear();
    systems_.clear();
    // Handles go before the memory, so a Ref that outlives the engine finds no object. This also
    // covers template originals and staged objects, which quit does not touch.
    auto releaseAll = [](std::vector<std::unique_ptr<SceneObject>>& list) {
        for (auto& o : list) {
            for (auto& c : o->components_) c->releaseHandle();
            o->releaseHandle();
        }
        list.clear();
    };
    releaseAll(objects_);
    releaseAll(templateOriginals_);
    releaseAll(staging_);
    currentEngine = previous_;
}

Engine& Engine::current() {
    ENGINE_ASSERT(currentEngine, "no engine is running");
    return *currentEngine;
}

Engine* Engine::currentOrNull() { return currentEngine; }

// Each record is its own allocation, so the returned reference stays good when later scenes are
// added.
Scene& Engine::makeScene(int buildIndex, std::string name, std::filesystem::path file) {
    auto s = std::make_unique<Scene>();
    s->buildIndex = buildIndex;
    s->name = std::move(name);
    s->file = std::move(file);
    sceneRecords_.push_back(std::move(s));
    return *sceneRecords_.back();
}

// --- Frames ---

void Engine::frame(float realStep) {
    ENGINE_ASSERT(!inFrame_, "frame() called from inside a frame");
    inFrame_ = true;
    clock_.advance(realStep);
    forEachSystem(&System::beginFrame);
    forEachSystem(&System::physicsStep);
    // Before the frame pass, so a component that became live since the last begin pass gets
    // onBegin and its first onFrame in the same frame.
    runBeginPass();
    runFramePass();
    routines_.update(clock_);
    // After hooks and routines, so what they asked to destroy is gone before this frame is drawn.
    endOfFrame();
    forEachSystem(&System::endFrame);
    forEachSystem(&System::draw);
    inFrame_ = false;
}

void Engine::forEachSystem(void (System::*phase)(Engine&)) {
    // By index: a system's work may create another system (a first sound, a first lookup),
    // which joins the walk at the end.
    for (std::size_t i = 0; i < systems_.size(); ++i) (systems_[i].second.get()->*phase)(*this);
}

// Queues a component at most once in its life: begun_ stays set after onBegin, and beginQueued_
// stops a second entry when it is disabled and enabled again before the pass.
void Engine::queueBegin(Component& c) {
    if (c.begun_ || c.beginQueued_) return;
    c.beginQueued_ = true;
    pendingBegin_.emplace_back(&c);
}

void Engine::runBeginPass() {
    std::vector<Ref<Component>> batch;
    // Swapped out because onBegin may make further components live. Those land in the fresh list
    // and begin next frame: one created during the begin pass of frame 5 begins in frame 6.
    batch.swap(pendingBegin_);
    for (auto& ref : batch) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared even when the component is skipped below, or enabling it later could not queue
        // it again.
        c->beginQueued_ = false;
        // A component disabled before its first frame begins when it is enabled again.
        if (c->begun_ || !c->live_) continue;
        c->begun_ = true;
        callHook(*c, "onBegin", [c] { c->onBegin(); });
    }
}

void Engine::runFramePass() {
    // Fixed before the walk, so objects created by an onFrame wait for the next frame. Destroyed
    // ones keep their slots until freeDestroyed, so the indexes do not shift.
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SceneObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy_) continue;
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            // Asked again for each component, because the hook of an earlier one may have disabled
            // it, or deactivated or destroyed the object.
            if (!c->live_ || !c->begun_ || o->destroyed_ || !o->activeInHierarchy_) continue;
            callHook(*c, "onFrame", [c] { c->onFrame(); });
        }
    }
}

void Engine::endOfFrame() {
    std::vector<Ref<SceneObject>> destroys;
    // A destroy requested by an onDestroy hook goes into the emptied list and is carried out next
    // frame.
    destroys.swap(pendingDestroy_);
    for (auto& ref : destroys)
        if (SceneObject* o = ref.get()) destroyNow(*o);
    scenes_->applyPending();
    // Last, when neither the destroys nor the scene loads above still need the marked objects.
    freeDestroyed();
}

void Engine::freeDestroyed() {
    // The flag spares a scan of all objects in frames where nothing was destroyed.
    if (!hasDestroyed_) return;
    hasDestroyed_ = false;
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
}

void Engine::quit() {
    if (quit_) return;
    // Set before the hooks, so an onQuit that calls quit returns at once.
    quit_ = true;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (o->destroyed_) continue;
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->created_) callHook(*c, "onQuit", [c] { c->onQuit(); });
        }
    }
    // A separate pass, so every onQuit runs while the other objects still exist. Only roots are
    // named, since destroyNow takes their children along.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (!o->destroyed_ && !o->parent_) destroyNow(*o);
    }
    freeDestroyed();
}

void Engine::reportHookFailure(const Component& c, const char* hook, const std::string& what) {
    log::error(str(c.typeName(), ".", hook, " failed on ", c.object_ ? c.object_->name() : "?",
                   ": ", what));
}

// --- Activation ---

namespace {
// Walks the whole tree and lists only objects whose state flips, parents first. If a parent is
// switched off while its child was already off by itself, the parent is listed and the child is
// not.
void computeActive(SceneObject& o, bool parentActive, bool blocked,
                   std::vector<Ref<SceneObject>>& changed, auto&& setFlag) {
    bool active = parentActive && o.activeSelf() && !blocked;
    if (active != o.activeInHierarchy()) {
        setFlag(o, active);
        changed.emplace_back(&o);
    }
    for (SceneObject* c : o.children()) computeActive(*c, active, blocked, changed, setFlag);
}
}  // namespace

// Settles the flags of the whole tree before the first hook runs, so no hook sees a half-updated
// tree. An object without a parent counts as having an active one.
void Engine::refreshActivation(SceneObject& object) {
    bool parentActive = !object.parent_ || object.parent_->activeInHierarchy_;
    bool blocked = object.destroyed_ || object.staged_ || object.isTemplate_;
    std::vector<Ref<SceneObject>> changed;
    computeActive(object, parentActive, blocked, changed,
                  [](SceneObject& o, bool a) { o.activeInHierarchy_ = a; });
    // Destroyed objects lose their handles only after their hooks, so these Refs stay valid.
    for (auto& ref : changed) {
        SceneObject* o = ref.get();
        if (!o) continue;
        // An inactive object loses its routines before its onDisable hooks run. refreshComponent
        // does not do this when only a component is disabled.
        if (!o->activeInHierarchy_)
            for (std::size_t j = 0; j < o->components_.size(); ++j)
                routines_.stopAllOf(*o->components_[j]);
        // A list of Refs, because a hook may add components to the object or destroy it during the
        // walk.
        std::vector<Ref<Component>> components;
        for (auto& c : o->components_) components.emplace_back(c.get());
        for (auto& c : components)
            if (Component* p = c.get()) refreshComponent(*p);
    }
}

// Compares the wanted state with live_ and runs only the hooks for the difference, so repeated
// calls are harmless. A disabled component on an active object gets onCreate alone; enabling it
// later brings onEnable. Each flag is set before its hook, so a hook that leads back here does not
// run twice.
void Engine::refreshComponent(Component& c) {
    SceneObject* o = c.object_;
    if (!o) return;
    Ref<Component> self(&c);
    if (o->activeInHierarchy_ && !o->destroyed_ && !c.created_) {
        c.created_ = true;
        callHook(c, "onCreate", [&c] { c.onCreate(); });
        // onCreate may have destroyed its own component, after which c must not be touched.
        if (!self) return;
    }
    // Worked out after onCreate, which may have changed the enabled or active state.
    bool want = o->activeInHierarchy_ && c.enabled_ && !o->destroyed_ && c.created_;
    if (want && !c.live_) {
        c.live_ = true;
        queueBegin(c);
        callHook(c, "onEnable", [&c] { c.onEnable(); });
    } else if (!want && c.live_) {
        c.live_ = false;
        callHook(c, "onDisable", [&c] { c.onDisable(); });
    }
}

// --- Objects ---

SceneObject& Engine::createObject(std::string name) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name), nextInstanceId());
    o->scene_ = currentScene_;
    o->activeInHierarchy_ = true;
    // objects_ must stay sorted by instanceId_ for the search in commit; a new object takes the
    // next id and goes last.
    objects_.push_back(std::move(o));
    return *objects_.back();
}

// The object lives on until endOfFrame. Asking twice is harmless: the first request releases the
// handle, so the second Ref comes up empty.
void Engine::destroy(SceneObject& object) {
    ENGINE_ASSERT(!object.isTemplate_ && !object.staged_, "destroy of a template original");
    if (object.destroyed_) return;
    pendingDestroy_.emplace_back(&object);
}

void Engine::destroyNow(SceneObject& object) {
    ENGINE_ASSERT(!object.isTemplate_ && !object.staged_, "destroyNow of a template original");
    if (object.destroyed_) return;
    std::vector<SceneObject*> tree;
    collectTree(object, tree);
    // The whole tree is marked before any hook, so a hook that destroys part of it again returns
    // early, and refreshActivation sees the tree as blocked.
    for (SceneObject* o : tree) o->destroyed_ = true;
    hasDestroyed_ = true;
    // onDisable of every live component, then onDestroy of every created one.
    refreshActivation(object);
    for (SceneObject* o : tree) {
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            // Catches routines that an onDisable hook has just started.
            routines_.stopAllOf(*c);
            if (c->created_) callHook(*c, "onDestroy", [c] { c->onDestroy(); });
        }
    }
    // Children added by the hooks above go with their parent.
    tree.clear();
    collectTree(object, tree);
    for (SceneObject* o : tree) {
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) {
            routines_.stopAllOf(*c);
            c->releaseHandle();
        }
        // Handles are released only now, so Refs to the tree worked in all the hooks above.
        o->releaseHandle();
    }
    // Last, so the hooks could still reach the parent.
    object.detachFromParent();
}

// Starts from the root, so keeping a child keeps its whole tree.
void Engine::keepAcrossLoads(SceneObject& object) {
    std::vector<SceneObject*> tree;
    collectTree(object.root(), tree);
    for (SceneObject* o : tree) o->scene_ = keptScene_;
}

SceneObject& Engine::copy(const SceneObject& source) {
    CopyContext ctx;
    std::vector<SceneObject*> staged = stageCopy(source, ctx);
    commit(staged, currentScene_);
    // The clone of source itself is staged before its children, so it is at the front.
    return *staged.front();
}

// Works in two passes: first every object and component is made and its pair recorded in ctx, then
// the settings are copied. A component on a parent may refer to a child, which does not exist yet
// when the parent is cloned.
std::vector<SceneObject*> Engine::stageCopy(const SceneObject& source, CopyContext& ctx) {
    ENGINE_ASSERT(!source.destroyed_, "copy of a destroyed object " + source.name_);
    std::vector<SceneObject*> staged;
    std::vector<std::pair<const Component*, Component*>> components;

    auto cloneTree = [&](auto&& self, const SceneObject& src, SceneObject* parent) -> SceneObject& {
        SceneObject& dst = stageObject(src.name_);
        dst.tag_ = src.tag_;
        dst.activeSelf_ = src.activeSelf_;
        if (parent) {
            dst.parent_ = parent;
            parent->children_.push_back(&dst);
            dst.placement_.setLocalPosition(src.placement_.localPosition());
            dst.placement_.setLocalRotation(src.placement_.localRotation());
            dst.placement_.setLocalScale(src.placement_.localScale());
        } else {
            // The top of the copy has no parent, so it takes the source's world placement as its
            // local one. A source at (1, 0) under an unrotated, unscaled parent at (5, 0) gives a
            // copy at (6, 0).
            dst.placement_.setLocalPosition(src.placement_.position());
            dst.placement_.setLocalRotation(src.placement_.rotation());
            dst.placement_.setLocalScale(src.placement_.worldScale());
        }
        ctx.map(&src, &dst);
        staged.push_back(&dst);
        for (const auto& c : src.components_) {
            const ComponentType* type = registry().find(*c);
            ENGINE_ASSERT(type, "cannot copy " + src.name_ + ": component class " + c->typeName() +
                                    " is not registered");
            Component& made = dst.attach(type->make());
            made.enabled_ = c->enabled_;
            ctx.map(c.get(), &made);
            components.emplace_back(c.get(), &made);
        }
        for (const SceneObject* child : src.children_) self(self, *child, &dst);
        return dst;
    };
    cloneTree(cloneTree, source, nullptr);
    for (auto [src, dst] : components) {
        const ComponentType* type = registry().find(*src);
        type->settings.copy(type->self(dst), type->self(const_cast<Component*>(src)), ctx);
    }
    return staged;
}

// Staged objects are outside objects_, so frames and lookups pass them by and no hooks run. They
// leave through commit, commitAsTemplate or discardStaged.
SceneObject& Engine::stageObject(std::string name) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name), nextInstanceId());
    o->staged_ = true;
    staging_.push_back(std::move(o));
    return *staging_.back();
}

namespace {
std::unique_ptr<SceneObject> takeStaged(std::vector<std::unique_ptr<SceneObject>>& staging,
                                        SceneObject* o) {
    auto it = std::find_if(staging.begin(), staging.end(),
                           [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
    ENGINE_ASSERT(it != staging.end(), "object was not staged");
    std::unique_ptr<SceneObject> owned = std::move(*it);
    staging.erase(it);
    return owned;
}
}  // namespace

void Engine::commit(const std::vector<SceneObject*>& staged, Scene* scene) {
    for (SceneObject* o : staged) {
        auto owned = takeStaged(staging_, o);
        o->staged_ = false;
        o->scene_ = scene;
        // Keep creation order even if hooks made objects while these were staged.
        auto pos = std::upper_bound(objects_.begin(), objects_.end(), o->instanceId_,
                                    [](std::uint64_t id, const std::unique_ptr<SceneObject>& p) {
                                        return id < p->instanceId_;
                                    });
        // With ids 1, 2 and 5 present, a staged id 3 goes in before 5.
        objects_.insert(pos, std::move(owned));
    }
    // Every object exists with its settings; now the flags, then the hooks in file order.
    std::vector<Ref<SceneObject>> ignored;
    // Roots only, since computeActive descends by itself. The list of changes is not needed, as
    // every staged object is refreshed below.
    for (SceneObject* o : staged)
        if (!o->parent_)
            computeActive(*o, true, false, ignored,
                          [](SceneObject& x, bool a) { x.activeInHierarchy_ = a; });
    // Refs, because a hook on one object may destroy another that is still to come.
    std::vector<Ref<SceneObject>> order(staged.begin(), staged.end());
    for (auto& ref : order) {
        SceneObject* o = ref.get();
        if (!o) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : o->components_) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (Component* p = c.get()) refreshComponent(*p);
    }
}

// Runs no hooks: originals stay out of objects_, isTemplate_ keeps them inactive, and destroying
// one asserts.
void Engine::commitAsTemplate(const std::vector<SceneObject*>& staged) {
    for (SceneObject* o : staged) {
        auto owned = takeStaged(staging_, o);
        o->staged_ = false;
        o->isTemplate_ = true;
        templateOriginals_.push_back(std::move(owned));
    }
}

// No onDestroy is due, as onCreate never ran. Each object is freed at the end of its turn, after
// its handles.
void Engine::discardStaged(const std::vector<SceneObject*>& staged) {
    for (SceneObject* o : staged) {
        auto owned = takeStaged(staging_, o);
        for (auto& c : owned->components_) c->releaseHandle();
        owned->releaseHandle();
    }
}

// Includes inactive objects. The plain pointers hold only until freeDestroyed next runs.
std::vector<SceneObject*> Engine::objectsOf(const Scene& scene) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->scene_ == &scene) out.push_back(o.get());
    return out;
}

// --- Lookups ---

Ref<SceneObject> Engine::findObjectWithTag(std::string_view tag) const {
    // objects_ is in creation order, so the oldest match wins.
    for (const auto& o : objects_)
        if (isLookupVisible(*o) && o->tag_ == tag) return Ref<SceneObject>(o.get());
    return {};
}

std::vector<Ref<SceneObject>> Engine::findObjectsWithTag(std::string_view tag) const {
    std::vector<Ref<SceneObject>> out;
    for (const auto& o : objects_)
        if (isLookupVisible(*o) && o->tag_ == tag) out.emplace_back(o.get());
    return out;
}

std::vector<Ref<SceneObject>> Engine::allObjects() const {
    std::vector<Ref<SceneObject>> out;
    for (const auto& o : objects_)
        if (!o->destroyed_) out.emplace_back(o.get());
    return out;
}

// Can be less than objects_.size() until destroyed objects are freed.
std::size_t Engine::objectCount() const {
    return static_cast<std::size_t>(std::count_if(
        objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyed_; }));
}

}  // namespace engine

/*
 * Owns the scene objects and takes them through making, activation, frames and destruction. New
 * objects are either created live or staged without hooks and then committed as a group, which
 * sets their flags and runs their hooks. Changes to active flags, enabled flags and parents go
 * through refreshActivation or refreshComponent, which compare the wanted state with the recorded
 * one and call hooks only on a difference. Hooks may re-enter almost any method here, so loops
 * hold Refs or indices rather than iterators. Destruction marks objects first, and freeDestroyed
 * releases their memory later.
 */
#include "engine/scene/scene_objects.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/settings.h"
#include "engine/time/routine.h"

namespace engine {
namespace {
// Room made at start-up in the working lists of activation and destruction: the objects of
// the largest tree play activates, destroys or reparents at once (a spawner's run of copies,
// the character with its trail and effects) and the nesting of hooks that do so, with a
// margin. A larger tree only grows the lists once.
constexpr std::size_t kScratchObjects = 256;
constexpr std::size_t kScratchDepths = 8;
// Depth first, parents before children, without recursion: however deep a hierarchy is, the
// stack is not. The work list is reused, so activation allocates nothing once warm.
void collectTree(SceneObject& root, std::vector<SceneObject*>& out) {
    // The list is shared by successive walks on a thread. That works because a walk calls no hooks
    // and so cannot start another walk before it ends.
    thread_local std::vector<SceneObject*> open = [] {
        std::vector<SceneObject*> v;
        v.reserve(kScratchObjects);
        return v;
    }();
    open.clear();
    open.push_back(&root);
    while (!open.empty()) {
        SceneObject* o = open.back();
        open.pop_back();
        out.push_back(o);
        const auto& children = o->children();
        // Children are pushed in reverse so the first child is popped first. With A holding B and
        // C, and B holding D, the output is A, B, D, C.
        for (auto it = children.rbegin(); it != children.rend(); ++it) open.push_back(*it);
    }
}
}  // namespace

SceneObjects::SceneObjects(Engine& engine, RoutineScheduler& routines)
    : engine_(engine), routines_(routines) {
    // A nameless-index scene (-1) exists from the start, so create has a scene to assign before
    // anything is loaded. Objects kept across loads get a separate record that replaceScene does
    // not tear down.
    current_ = &makeScene(-1, "Untitled", {});
    kept_ = &makeScene(-1, "KeptAcrossLoads", {});
    kept_->isKeptScene = true;
    // Eight scratch entries are made in advance. A ninth level of nesting makes its own entry in
    // ScratchUse, and the entries stay for reuse.
    for (std::size_t i = 0; i < kScratchDepths; ++i) {
        auto& scratch = *scratch_.emplace_back(std::make_unique<Scratch>());
        scratch.tree.reserve(kScratchObjects);
        scratch.changed.reserve(kScratchObjects);
        scratch.components.reserve(kScratchObjects);
    }
    scratch_.reserve(kScratchDepths * 2);
    pendingDestroy_.reserve(kScratchObjects);
    destroyBatch_.reserve(kScratchObjects);
}

// Hooks run first, through quit, while all objects still exist. Then every handle in a list is
// released before any object in it is freed, so a destructor that follows a Ref does not reach an
// object already gone from that list.
SceneObjects::~SceneObjects() {
    quit();
    auto releaseAll = [](std::vector<std::unique_ptr<SceneObject>>& list) {
        for (auto& o : list) {
            for (auto& c : o->components_) c->releaseHandle();
            o->releaseHandle();
        }
        list.clear();
    };
    releaseAll(objects_);
    releaseAll(templateOriginals_);
}

// Borrows one set of working lists for the length of a scope, in stack order. Nested calls get
// deeper entries: destroyNow may hold entry 0, the refreshActivation inside it entry 1, and a hook
// that calls setActive entry 2, so none overwrites a list that an outer call is still walking.
class SceneObjects::ScratchUse {
public:
    explicit ScratchUse(SceneObjects& owner) : owner_(owner) {
        if (owner_.scratch_.size() == owner_.scratchDepth_)
            owner_.scratch_.push_back(std::make_unique<Scratch>());
        // The raw pointer stays valid when scratch_ grows, because the vector holds unique_ptrs
        // and only those move.
        scratch_ = owner_.scratch_[owner_.scratchDepth_++].get();
    }
    ~ScratchUse() {
        // Clearing keeps the capacity for the next user of this entry and drops the Refs held in
        // it.
        scratch_->tree.clear();
        scratch_->changed.clear();
        scratch_->components.clear();
        --owner_.scratchDepth_;
    }
    ScratchUse(const ScratchUse&) = delete;
    ScratchUse& operator=(const ScratchUse&) = delete;
    Scratch* operator->() const { return scratch_; }

private:
    SceneObjects& owner_;
    Scratch* scratch_;
};

// --- Making ---

SceneObject& SceneObjects::create(std::string name) {
    // The new object has no parent and its own flag starts true, so its hierarchy flag can be set
    // directly. It has no components yet, so there are no hooks to run; attach runs them as
    // components arrive.
    auto o = std::make_unique<SceneObject>(engine_, std::move(name), nextInstanceId());
    o->scene_ = current_;
    o->activeInHierarchy_ = true;
    objects_.push_back(std::move(o));
    return *objects_.back();
}

// Staged objects join the list at once, in creation order, so committing moves nothing; the
// staged flag keeps them out of lookups, frames and hooks until then.
SceneObject& SceneObjects::stage(std::string name) {
    // The scene stays null and the hierarchy flag false until commit sets both.
    auto o = std::make_unique<SceneObject>(engine_, std::move(name), nextInstanceId());
    o->staged_ = true;
    objects_.push_back(std::move(o));
    return *objects_.back();
}

// Copies a whole tree as staged objects in two passes: first objects and components, then
// component settings. Appends each new object to `staged`, parents first, and returns the copy of
// `source`. No hook runs until the caller commits the list.
SceneObject& SceneObjects::stageCopy(const SceneObject& source, CopyContext& ctx,
                                     std::vector<SceneObject*>& staged) {
    ENGINE_ASSERT(!source.destroyed_, "copy of a destroyed object " + source.name_);
    std::vector<std::pair<const Component*, Component*>> components;
    // Depth first without recursion (parents before children, children in order).
    SceneObject* root = nullptr;
    std::vector<std::pair<const SceneObject*, SceneObject*>> open{{&source, nullptr}};
    while (!open.empty()) {
        auto [from, parent] = open.back();
        open.pop_back();
        const SceneObject& src = *from;
        SceneObject& dst = stage(src.name_);
        if (!root) root = &dst;
        dst.tag_ = src.tag_;
        dst.activeSelf_ = src.activeSelf_;
        if (parent) {
            dst.parent_ = parent;
            parent->children_.push_back(&dst);
            dst.placement_.setLocalPosition(src.placement_.localPosition());
            dst.placement_.setLocalRotation(src.placement_.localRotation());
            dst.placement_.setLocalScale(src.placement_.localScale());
        } else {
            // The copied root has no parent, so the source's world placement becomes its local
            // one. A source at local x 2 under an unrotated, unscaled parent at x 10 gives a root
            // at local x 12. Descendants keep their local values because their parents are copied
            // too.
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
            // The target is staged, so attach only stores the component and calls no hooks. That
            // also makes it fine to write the enabled flag directly on the next line.
            Component& made = attach(dst, type->make());
            made.enabled_ = c->enabled_;
            ctx.map(c.get(), &made);
            components.emplace_back(c.get(), &made);
        }
        for (auto it = src.children_.rbegin(); it != src.children_.rend(); ++it)
            open.emplace_back(*it, &dst);
    }
    // Settings wait until the context maps every object and component of the tree. Copied earlier,
    // a setting that refers to a later sibling would find no copy of it in the map.
    for (auto [src, dst] : components) {
        const ComponentType* type = registry().find(*src);
        type->settings.copy(type->self(dst), type->self(const_cast<Component*>(src)), ctx);
    }
    return *root;
}

SceneObject& SceneObjects::copy(const SceneObject& source) {
    CopyContext ctx;
    std::vector<SceneObject*> staged;
    SceneObject& root = stageCopy(source, ctx, staged);
    commit(staged, *current_);
    return root;
}

// Turns staged objects into members of `scene`. The list must have parents before children for
// hooks to run in that order, since the hook loop follows the list as given.
void SceneObjects::commit(const std::vector<SceneObject*>& staged, Scene& scene) {
    for (SceneObject* o : staged) {
        ENGINE_ASSERT(o->staged_, "commit of an object that was not staged: " + o->name_);
        o->staged_ = false;
        o->scene_ = &scene;
    }
    // Every object exists with its settings; now the flags, then the hooks in file order.
    for (SceneObject* o : staged) {
        // Only roots start a walk; each walk covers the descendants, and a parent's flag is
        // settled before its children read it.
        if (o->parent_) continue;
        std::vector<SceneObject*> tree;
        collectTree(*o, tree);
        for (SceneObject* x : tree)
            x->activeInHierarchy_ =
                x->activeSelf_ && (!x->parent_ || x->parent_->activeInHierarchy_);
    }
    // Refs replace the raw pointers because a hook may destroy objects later in the list; their
    // Refs then give null and are skipped.
    std::vector<Ref<SceneObject>> order(staged.begin(), staged.end());
    std::vector<Ref<Component>> comps;
    for (auto& ref : order) {
        SceneObject* o = ref.get();
        if (!o) continue;
        comps.clear();
        // The component list is copied since a hook may add components and reallocate the
        // original. Added ones need no visit here: the object is no longer staged, so attach
        // refreshes them itself.
        for (const auto& c : o->components_) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (Component* p = c.get()) refreshComponent(*p);
    }
}

void SceneObjects::commitAsTemplate(const std::vector<SceneObject*>& staged) {
    for (SceneObject* o : staged) {
        ENGINE_ASSERT(o->staged_, "template object was not staged: " + o->name_);
        o->staged_ = false;
        o->isTemplate_ = true;
    }
    // One pass moves every template object out of the scene objects, keeping their order.
    auto split = std::stable_partition(objects_.begin(), objects_.end(),
                                       [](const auto& o) { return !o->isTemplate_; });
    // Only the owning pointers move between the lists, so the objects keep their addresses and
    // parent and child links remain valid.
    std::move(split, objects_.end(), std::back_inserter(templateOriginals_));
    objects_.erase(split, objects_.end());
}

// Drops staged objects without hooks, as none of their components has been created. Handles go
// now, while the memory waits for freeDestroyed.
void SceneObjects::discard(const std::vector<SceneObject*>& staged) {
    for (SceneObject* o : staged) {
        ENGINE_ASSERT(o->staged_, "discard of an object that was not staged: " + o->name_);
        o->destroyed_ = true;
        for (auto& c : o->components_) c->releaseHandle();
        o->releaseHandle();
    }
    hasDestroyed_ = true;
}

// --- Scenes ---

Scene& SceneObjects::makeScene(int buildIndex, std::string name, std::filesystem::path file) {
    auto s = std::make_unique<Scene>();
    s->buildIndex = buildIndex;
    s->name = std::move(name);
    s->file = std::move(file);
    scenes_.push_back(std::move(s));
    return *scenes_.back();
}

// Tears down the current scene, calls `cleared`, then commits the staged objects to a new scene.
// The staged ones must already exist; objectsOf leaves them out, so the teardown does not touch
// them.
void SceneObjects::replaceScene(const std::vector<SceneObject*>& staged, int buildIndex,
                                const std::filesystem::path& file,
                                const std::function<void()>& cleared) {
    Scene& previous = *current_;
    Scene& next = makeScene(buildIndex, file.stem().string(), file);
    // Hooks of the objects being torn down may make new ones; those go too.
    for (auto objects = objectsOf(previous); !objects.empty(); objects = objectsOf(previous)) {
        // current_ still names the old scene here, so objects that hooks create land in it and the
        // next round finds them. An object whose parent belongs to another scene counts as a root,
        // since no walk from within this scene would reach it.
        std::vector<Ref<SceneObject>> roots;
        for (SceneObject* o : objects)
            if (!o->parent_ || o->parent_->scene_ != &previous) roots.emplace_back(o);
        for (auto& r : roots)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
    if (cleared) cleared();
    current_ = &next;
    commit(staged, next);
    releaseUnusedScenes();
}

// A scene record goes once nothing belongs to it (destroyed objects are never asked theirs).
void SceneObjects::releaseUnusedScenes() {
    std::erase_if(scenes_, [this](const std::unique_ptr<Scene>& s) {
        if (s.get() == current_ || s.get() == kept_) return false;
        return std::none_of(objects_.begin(), objects_.end(),
                            [&](const auto& o) { return !o->destroyed_ && o->scene_ == s.get(); });
    });
}

// The whole tree moves, from its topmost ancestor down, even when a child is passed. Keeping just
// the child would leave it under a parent that the next load destroys.
void SceneObjects::keepAcrossLoads(SceneObject& object) {
    std::vector<SceneObject*> tree;
    collectTree(object.root(), tree);
    for (SceneObject* o : tree) o->scene_ = kept_;
}

std::vector<SceneObject*> SceneObjects::objectsOf(const Scene& scene) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->staged_ && o->scene_ == &scene) out.push_back(o.get());
    return out;
}

// --- Activation ---

void SceneObjects::setActive(SceneObject& object, bool active) {
    // An unchanged flag returns early. Staged objects and templates only record the new value;
    // commit later works out the hierarchy flag from it.
    if (object.activeSelf_ == active) return;
    object.activeSelf_ = active;
    if (!object.staged_ && !object.isTemplate_ && !object.destroyed_) refreshActivation(object);
}

void SceneObjects::setEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    SceneObject* o = c.object_;
    if (o && !o->staged_ && !o->isTemplate_ && !o->destroyed_) refreshComponent(c);
}

void SceneObjects::setParent(SceneObject& object, SceneObject* parent, bool keepWorld) {
    ENGINE_ASSERT(!object.destroyed_, "setParent on a destroyed object " + object.name_);
    ENGINE_ASSERT(parent != &object && !(parent && parent->isChildOf(object)),
                  "setParent would make " + object.name_ + " its own ancestor");
    if (parent == object.parent_) return;
    Placement& placement = object.placement_;
    // World values are read before detaching, because they depend on the old parent.
    Vec3 position = placement.position();
    float rotation = placement.rotation();
    Vec3 scale = placement.worldScale();
    object.detachFromParent();
    if (parent) {
        object.parent_ = parent;
        parent->children_.push_back(&object);
    }
    if (keepWorld) {
        placement.setPosition(position);
        placement.setRotation(rotation);
        Vec3 parentScale = parent ? parent->placement_.worldScale() : Vec3::one();
        // A world scale of 6 under a parent scale of 2 becomes a local 3. Under a parent scale of
        // zero no local value can restore the world one, so 0 is used instead of dividing.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
        placement.setLocalScale({div(scale.x, parentScale.x), div(scale.y, parentScale.y),
                                 div(scale.z, parentScale.z)});
    }
    // A child belongs to its parent's scene.
    if (parent && parent->scene_ != object.scene_) {
        ScratchUse scratch(*this);
        collectTree(object, scratch->tree);
        for (SceneObject* o : scratch->tree) o->scene_ = parent->scene_;
    }
    // The new ancestors may be active where the old ones were not, or the reverse, so hooks may
    // run inside this call.
    if (!object.staged_ && !object.isTemplate_) refreshActivation(object);
}

// Takes ownership and links both ways before refreshing, so onCreate can already reach its object
// and be found in its list. The returned reference survives growth of the list because the
// component itself lives on the heap.
Component& SceneObjects::attach(SceneObject& object, std::unique_ptr<Component> component) {
    ENGINE_ASSERT(component && !component->object_, "component is null or already attached");
    ENGINE_ASSERT(!object.destroyed_, "component added to destroyed object " + object.name_);
    Component& c = *component;
    c.object_ = &object;
    object.components_.push_back(std::move(component));
    if (!object.staged_ && !object.isTemplate_) refreshComponent(c);
    return c;
}

// Recomputes the hierarchy flags of a tree and refreshes the components of objects whose flag
// changed. A child that is itself set inactive does not change when its parent is switched, so it
// gets no hooks.
void SceneObjects::refreshActivation(SceneObject& object) {
    bool parentActive = !object.parent_ || object.parent_->activeInHierarchy_;
    bool blocked = object.destroyed_ || object.staged_ || object.isTemplate_;
    ScratchUse scratch(*this);
    auto& tree = scratch->tree;
    collectTree(object, tree);
    // Flags first for the whole tree (parents come before their children in the walk), then
    // the hooks, so every hook sees the final state.
    auto& changed = scratch->changed;
    for (SceneObject* o : tree) {
        bool above = o == &object ? parentActive : o->parent_->activeInHierarchy_;
        bool active = above && o->activeSelf_ && !blocked;
        if (active != o->activeInHierarchy_) {
            o->activeInHierarchy_ = active;
            changed.emplace_back(o);
        }
    }
    // Destroyed objects lose their handles only after their hooks, so these Refs stay valid.
    auto& components = scratch->components;
    for (auto& ref : changed) {
        SceneObject* o = ref.get();
        if (!o) continue;
        // Routines stop before onDisable runs on the object's components.
        if (!o->activeInHierarchy_)
            for (const auto& c : o->components_) routines_.stopAllOf(*c);
        components.clear();
        for (const auto& c : o->components_) components.emplace_back(c.get());
        // refreshComponent reads the flags as they are now, not as they were when the list was
        // made. If an earlier hook has already switched this object back, the component matches
        // and nothing runs twice.
        for (auto& c : components)
            if (Component* p = c.get()) refreshComponent(*p);
    }
}

// Brings one component in line with its flags. onCreate depends on the object alone, so a disabled
// component on an active object gets onCreate but not onEnable.
void SceneObjects::refreshComponent(Component& c) {
    SceneObject* o = c.object_;
    if (!o) return;
    Ref<Component> self(&c);
    if (o->activeInHierarchy_ && !o->destroyed_ && !c.created_) {
        // Set before the hook so that a refresh from inside onCreate does not call it again.
        c.created_ = true;
        callHook(c, "onCreate", [&c] { c.onCreate(); });
        // onCreate may have destroyed its own object, which releases the handle. Otherwise the
        // wanted state is worked out afterwards, so a change made in onCreate counts.
        if (!self) return;
    }
    bool want = o->activeInHierarchy_ && c.enabled_ && !o->destroyed_ && c.created_;
    if (want != c.live_) setLive(c, want);
}

// Listened events are joined before onEnable and left after onDisable, so a handler runs only
// between the two.
void SceneObjects::setLive(Component& c, bool live) {
    // Recorded before any hook, so a nested refresh compares against the new state and does not
    // repeat the switch.
    c.live_ = live;
    if (live) {
        c.joinEvents(true);
        queueBegin(c);
        callHook(c, "onEnable", [&c] { c.onEnable(); });
    } else {
        callHook(c, "onDisable", [&c] { c.onDisable(); });
        c.joinEvents(false);
    }
}

// --- Lifetime ---

void SceneObjects::destroy(SceneObject& object) {
    ENGINE_ASSERT(!object.isTemplate_ && !object.staged_, "destroy of a template original");
    if (object.destroyed_) return;
    // The same object may be queued twice: the first entry destroys it and releases its handle,
    // and the second then gives null in endOfFrame.
    pendingDestroy_.emplace_back(&object);
}

// Destroys a tree within the call: marks, runs hooks, releases handles, then unlinks the root. The
// objects remain in objects_ until freeDestroyed, so callers further up the stack can still read
// their flags.
void SceneObjects::destroyNow(SceneObject& object) {
    ENGINE_ASSERT(!object.isTemplate_ && !object.staged_, "destroyNow of a template original");
    if (object.destroyed_) return;
    ScratchUse scratch(*this);
    auto& tree = scratch->tree;
    collectTree(object, tree);
    // Marking the whole tree first makes refreshActivation treat it as inactive, and makes a
    // hook's second destroy of any of these objects return at once.
    for (SceneObject* o : tree) o->destroyed_ = true;
    hasDestroyed_ = true;
    // onDisable of every live component, then onDestroy of every created one.
    refreshActivation(object);
    for (SceneObject* o : tree) {
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            routines_.stopAllOf(*c);
            // Components never created, such as those on an object that was never active, get no
            // onDestroy.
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
        o->releaseHandle();
    }
    // The surviving parent must drop its pointer before the memory goes. Links inside the tree can
    // stay, as both ends are freed together.
    object.detachFromParent();
}

// Runs once; later calls, including the destructor's, return at once. Each created component gets
// onQuit before the final teardown starts, so those hooks still find the other objects.
void SceneObjects::quit() {
    if (quit_) return;
    quit_ = true;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (o->destroyed_ || o->staged_) continue;
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->created_) callHook(*c, "onQuit", [c] { c->onQuit(); });
        }
    }
    // The size is read again each round, so objects made by hooks during the teardown are reached
    // too. Children go with their roots.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (!o->destroyed_ && !o->staged_ && !o->parent_) destroyNow(*o);
    }
    freeDestroyed();
}

// --- Frame passes ---

void SceneObjects::queueBegin(Component& c) {
    // Switching a component on, off and on before the next pass queues it once. One that has begun
    // is not queued again.
    if (c.begun_ || c.beginQueued_) return;
    c.beginQueued_ = true;
    pendingBegin_.emplace_back(&c);
}

void SceneObjects::beginIfDue(Component& c) {
    // A component disabled before its first frame begins when it is enabled again.
    if (c.begun_ || !c.live_) return;
    c.begun_ = true;
    callHook(c, "onBegin", [&c] { c.onBegin(); });
}

void SceneObjects::beginPass() {
    // Components made live by these onBegins queue for the next pass.
    beginBatch_.swap(pendingBegin_);
    for (auto& ref : beginBatch_) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared first, so a component skipped because it is not live can be queued again when it
        // is next enabled.
        c->beginQueued_ = false;
        beginIfDue(*c);
    }
    beginBatch_.clear();
}

void SceneObjects::framePass() {
    // By index and up to today's count: objects made during the pass wait for the next frame.
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The object is fetched by index since creating objects may reallocate the list. The loop
        // also relies on nothing being erased from objects_ during the pass.
        SceneObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy_) continue;
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            // Checked for each component because an earlier onFrame may have disabled or destroyed
            // the object. A component attached during the pass has not begun, so it waits.
            if (!c->live_ || !c->begun_ || o->destroyed_ || !o->activeInHierarchy_) continue;
            callHook(*c, "onFrame", [c] { c->onFrame(); });
        }
    }
}

void SceneObjects::endOfFrame() {
    // Destroys requested by hooks in this loop go to the pending list and wait for the next call.
    destroyBatch_.swap(pendingDestroy_);
    for (auto& ref : destroyBatch_)
        if (SceneObject* o = ref.get()) destroyNow(*o);
    destroyBatch_.clear();
}

// Frees the memory of destroyed objects, after which raw pointers to them dangle, so it must not
// run while a hook or a pass is using one. The flag spares the scan when nothing was destroyed.
void SceneObjects::freeDestroyed() {
    if (!hasDestroyed_) return;
    hasDestroyed_ = false;
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
}

// --- Lookups ---

Ref<SceneObject> SceneObjects::findWithTag(std::string_view tag) const {
    // The first match in list order wins, and an empty Ref means there was none. Template
    // originals sit in their own list and are not scanned.
    for (const auto& o : objects_)
        if (isLookupVisible(*o) && o->tag_ == tag) return Ref<SceneObject>(o.get());
    return {};
}

// Includes inactive objects, and excludes destroyed and staged ones; liveCount applies the same
// test without building a list.
std::vector<Ref<SceneObject>> SceneObjects::live() const {
    std::vector<Ref<SceneObject>> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->staged_) out.emplace_back(o.get());
    return out;
}

std::size_t SceneObjects::liveCount() const {
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(),
                      [](const auto& o) { return !o->destroyed_ && !o->staged_; }));
}

}  // namespace engine

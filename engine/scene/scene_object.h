#pragma once
// A scene object: name, tag, a creation-ordered instance id, active flags, a placement, an
// ordered list of components, a parent and children, and the scene it belongs to.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/assert.h"
#include "engine/scene/component.h"
#include "engine/scene/placement.h"

namespace engine {

struct Scene;

class SceneObject final : public Handled {
public:
    // The tag of an object that was given none.
    static constexpr std::string_view kUntagged = "Untagged";

    SceneObject(Engine& engine, std::string name, std::uint64_t instanceId);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool hasTag(std::string_view tag) const { return tag_ == tag; }

    // The engine instance identifier: unique and increasing in creation order.
    std::uint64_t instanceId() const { return instanceId_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs the hooks of every component in this object and its children whose state changes,
    // inside the call, parents before children.
    void setActive(bool active);

    Placement& placement() { return placement_; }
    const Placement& placement() const { return placement_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // keepWorld true keeps the world position, rotation and scale; false keeps the local ones.
    void setParent(SceneObject* parent, bool keepWorld = true);
    SceneObject* findChild(std::string_view name) const;  // direct children; may be nullptr
    SceneObject& child(std::size_t index) const;          // asserts the index
    SceneObject& root();
    bool isChildOf(const SceneObject& ancestor) const;

    Scene* scene() const { return scene_; }
    Engine& engine() const { return *engine_; }
    // Destroyed by the engine (its memory lives until the end of the frame).
    bool isDestroyed() const { return destroyed_; }
    // A template's original: never active, never framed, found by no lookup.
    bool isTemplate() const { return isTemplate_; }

    // A new component; on an active object it gets onCreate and onEnable before this returns.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        attach(std::move(owned));
        return c;
    }
    Component& attach(std::unique_ptr<Component> component);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    Ref<T> findComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
        return {};
    }
    // All components of the type on this object, in attachment order.
    template <class T>
    std::vector<Ref<T>> findComponents() const {
        std::vector<Ref<T>> out;
        forEachComponent<T>([&](T& c) { out.emplace_back(&c); });
        return out;
    }
    // Calls `visit(T&)` for each component of type T, in order, without making a list.
    template <class T, class Visit>
    void forEachComponent(Visit&& visit) const {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (auto* t = dynamic_cast<T*>(components_[i].get())) visit(*t);
    }
    // Depth first, this object first; inactive children are skipped unless asked for.
    template <class T>
    Ref<T> findComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return {};
        if (auto r = findComponent<T>()) return r;
        for (SceneObject* c : children_)
            if (auto r = c->findComponentInChildren<T>(includeInactive)) return r;
        return {};
    }
    template <class T>
    std::vector<Ref<T>> findComponentsInChildren(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then up through the parents.
    template <class T>
    Ref<T> findComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto r = o->findComponent<T>()) return r;
        return {};
    }

private:
    friend class SceneObjects;  // the lifecycle: flags, parents, components
    template <class T>
    void collectInChildren(std::vector<Ref<T>>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        for (SceneObject* c : children_) c->collectInChildren<T>(out, includeInactive);
    }
    void detachFromParent();

    Engine* engine_;
    std::string name_;
    std::string tag_{kUntagged};
    std::uint64_t instanceId_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool isTemplate_ = false;
    bool staged_ = false;  // built by a load or copy that has not been committed yet
    Placement placement_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Scene* scene_ = nullptr;
};

template <class T>
Ref<T> Component::findComponent() const {
    return object().findComponent<T>();
}
template <class T>
std::vector<Ref<T>> Component::findComponents() const {
    return object().findComponents<T>();
}
template <class T>
Ref<T> Component::findComponentInChildren(bool includeInactive) const {
    return object().findComponentInChildren<T>(includeInactive);
}
template <class T>
Ref<T> Component::findComponentInParent() const {
    return object().findComponentInParent<T>();
}

}  // namespace engine

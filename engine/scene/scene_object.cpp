/*
 * Holds the parts of a scene object that need only its own links: walking up to ancestors,
 * searching direct children and cutting the link to the parent. Changes that can run hooks, namely
 * activating, reparenting and attaching components, are passed to the engine's SceneObjects.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name, std::uint64_t instanceId)
    : engine_(&engine), name_(std::move(name)), instanceId_(instanceId) {}

SceneObject::~SceneObject() {
    // The component list is destroyed after this body, so a component's destructor already finds
    // object_ null.
    for (auto& c : components_) c->object_ = nullptr;
}

void SceneObject::setActive(bool active) {
    engine_->objects().setActive(*this, active);
}

// Updates the two links only; scene and active flags are left to the callers in SceneObjects.
void SceneObject::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    engine_->objects().setParent(*this, parent, keepWorld);
}

// With duplicate names the first child in order wins.
SceneObject* SceneObject::findChild(std::string_view name) const {
    for (SceneObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

SceneObject& SceneObject::child(std::size_t index) const {
    ENGINE_ASSERT(index < children_.size(),
                  name_ + " has no child at index " + std::to_string(index));
    return *children_[index];
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
    return engine_->objects().attach(*this, std::move(component));
}

}  // namespace engine

#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name, std::uint64_t instanceId)
    : engine_(&engine), name_(std::move(name)), instanceId_(instanceId) {}

SceneObject::~SceneObject() {
    for (auto& c : components_) c->object_ = nullptr;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!staged_ && !isTemplate_ && !destroyed_) engine_->refreshActivation(*this);
}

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
    ENGINE_ASSERT(!destroyed_, "setParent on a destroyed object " + name_);
    ENGINE_ASSERT(parent != this && !(parent && parent->isChildOf(*this)),
                  "setParent would make " + name_ + " its own ancestor");
    if (parent == parent_) return;
    Vec3 position = placement_.position();
    float rotation = placement_.rotation();
    Vec3 scale = placement_.worldScale();
    detachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
    }
    if (keepWorld) {
        placement_.setPosition(position);
        placement_.setRotation(rotation);
        Vec3 parentScale = parent ? parent->placement_.worldScale() : Vec3::one();
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
        placement_.setLocalScale(
            {div(scale.x, parentScale.x), div(scale.y, parentScale.y), div(scale.z, parentScale.z)});
    }
    // A child belongs to its parent's scene.
    if (parent && parent->scene_ != scene_) {
        std::vector<SceneObject*> stack{this};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->scene_ = parent->scene_;
            for (SceneObject* c : o->children_) stack.push_back(c);
        }
    }
    if (!staged_ && !isTemplate_) engine_->refreshActivation(*this);
}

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
    ENGINE_ASSERT(component && !component->object_, "component is null or already attached");
    ENGINE_ASSERT(!destroyed_, "component added to destroyed object " + name_);
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    if (!staged_ && !isTemplate_) engine_->refreshComponent(c);
    return c;
}

}  // namespace engine

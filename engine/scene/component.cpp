/*
 * Most calls here are forwarded to the owning object and, through it, to the engine's object and
 * routine managers. Going through object() requires the component to be attached.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/core/type_name.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace engine {

SceneObject& Component::object() const {
    ENGINE_ASSERT(object_, "component is not attached to an object");
    return *object_;
}

Placement& Component::placement() const {
    return object().placement();
}

Engine& Component::engine() const {
    return object().engine();
}

// Before attachment there is no engine to tell, so only the flag changes and no hook runs.
void Component::setEnabled(bool enabled) {
    if (object_)
        object_->engine().objects().setEnabled(*this, enabled);
    else
        enabled_ = enabled;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

std::string Component::typeName() const {
    if (const ComponentType* t = registry().find(*this)) return t->name;
    return shortTypeName(typeid(*this));
}

// Only the object's activity is tested, so a disabled component on an active object can still
// start one. A refused routine is dropped and a default id returned.
RoutineId Component::startRoutine(Routine routine) {
    if (!object().activeInHierarchy()) {
        log::warning(
            str(typeName(), ": routine not started because ", object().name(), " is inactive"));
        return {};
    }
    return engine().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    engine().routines().stop(id);
}

void Component::stopAllRoutines() {
    engine().routines().stopAllOf(*this);
}

// Reads object_ directly, since object() would assert on an unattached component.
std::string hookLabel(const Component& c, const char* hook) {
    return str(c.typeName(), ".", hook, " failed on ", c.object_ ? c.object_->name() : "?");
}

std::string detail::receiverLabel(HandleId receiver, const char* what) {
    // A receiver that is destroyed or not a component fails the cast and gets the generic label.
    if (auto* c = dynamic_cast<const Component*>(resolveHandle(receiver)))
        return hookLabel(*c, what);
    return str(what, " failed");
}

}  // namespace engine

/*
 * Converts points, rotations and scales between an object's own space and the world by recursing
 * through its parents. Only local values are stored, so a moved parent needs no update pass over
 * its children. The world setters convert back to local before storing.
 */
#include "engine/scene/placement.h"

#include "engine/scene/scene_object.h"

namespace engine {
namespace {
// Avoids dividing by a zero scale; toLocal then gives 0 on that flattened axis.
float safeInverse(float v) { return std::fabs(v) > 1e-12f ? 1.0f / v : 0.0f; }
}  // namespace

Placement* Placement::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->placement() : nullptr;
}

Vec3 Placement::toWorld(Vec3 local) const {
    // Scale 2, rotation 180 and position (5, 0) take local (1, 0) to (2, 0), then (-2, 0), then
    // (3, 0) in the parent.
    Vec3 scaled = Vec3::scale(localScale_, local);
    Vec2 turned = rotateDeg(scaled.xy(), localRotation_);
    Vec3 inParent{turned.x + localPosition_.x, turned.y + localPosition_.y,
                  scaled.z + localPosition_.z};
    const Placement* p = parent();
    return p ? p->toWorld(inParent) : inParent;
}

Vec3 Placement::toLocal(Vec3 world) const {
    const Placement* p = parent();
    // Undoes toWorld in reverse order, so the outermost parent comes off first.
    Vec3 inParent = p ? p->toLocal(world) : world;
    Vec3 d = inParent - localPosition_;
    Vec2 unturned = rotateDeg(d.xy(), -localRotation_);
    return {unturned.x * safeInverse(localScale_.x), unturned.y * safeInverse(localScale_.y),
            d.z * safeInverse(localScale_.z)};
}

Vec3 Placement::position() const {
    const Placement* p = parent();
    return p ? p->toWorld(localPosition_) : localPosition_;
}

void Placement::setPosition(Vec3 world) {
    const Placement* p = parent();
    localPosition_ = p ? p->toLocal(world) : world;
}

float Placement::rotation() const {
    const Placement* p = parent();
    return p ? p->rotation() + localRotation_ : localRotation_;
}

void Placement::setRotation(float worldDegrees) {
    const Placement* p = parent();
    // Under a parent at 30, asking for 90 stores 60; nothing wraps the angle.
    localRotation_ = p ? worldDegrees - p->rotation() : worldDegrees;
}

Vec3 Placement::worldScale() const {
    const Placement* p = parent();
    return p ? Vec3::scale(p->worldScale(), localScale_) : localScale_;
}

Vec2 Placement::right() const { return rotateDeg({1, 0}, rotation()); }
Vec2 Placement::up() const { return rotateDeg({0, 1}, rotation()); }

}  // namespace engine

#pragma once
// Where an object is: local position, rotation (degrees about the view axis) and scale,
// combined through the parents into world values.
//
// World values combine as position = parent position + parent rotation applied to
// (parent scale x local position); rotation adds; scale multiplies per axis. A non-uniform
// parent scale under a rotated child cannot be expressed without shear, so the world scale is
// the per-axis product (what the game needs for sizing sprites and colliders).
#include "engine/core/math.h"

namespace engine {

class SceneObject;

class Placement {
public:
    explicit Placement(SceneObject& owner) : owner_(&owner) {}
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { localRotation_ = degrees; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    void setRotation(float worldDegrees);
    Vec3 worldScale() const;

    // Turns relative to the current rotation.
    void rotate(float degrees) { localRotation_ += degrees; }
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

    // Unit vectors of the object's own axes in the world.
    Vec2 right() const;
    Vec2 up() const;

    // Local point of this object -> world, and back.
    Vec3 toWorld(Vec3 local) const;
    Vec3 toLocal(Vec3 world) const;

    SceneObject& object() const { return *owner_; }
    Placement* parent() const;

private:
    SceneObject* owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_ = Vec3::one();
};

}  // namespace engine

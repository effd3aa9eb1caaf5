#include "engine/physics/circle_collider_2d.h"

#include <algorithm>

namespace engine {

ColliderShape CircleCollider2D::shape(Vec3 worldScale) const {
    // Smaller than this, Box2D cannot compute a mass or a stable overlap.
    constexpr float kSmallest = 1e-3f;
    ColliderShape s;
    s.radius = std::fabs(radius) * std::max(std::fabs(worldScale.x), std::fabs(worldScale.y));
    if (s.radius < kSmallest) return {};
    s.kind = ColliderShape::Kind::Circle;
    s.center = {offset.x * worldScale.x, offset.y * worldScale.y};
    return s;
}

}  // namespace engine

#include "engine/physics/box_collider_2d.h"

namespace engine {

ColliderShape BoxCollider2D::shape(Vec3 worldScale) const {
    // Thinner than this, Box2D cannot compute a mass or a stable overlap.
    constexpr float kSmallest = 1e-3f;
    ColliderShape s;
    s.halfSize = {std::fabs(size.x * worldScale.x) / 2, std::fabs(size.y * worldScale.y) / 2};
    if (s.halfSize.x < kSmallest || s.halfSize.y < kSmallest) return {};
    s.kind = ColliderShape::Kind::Box;
    s.center = {offset.x * worldScale.x, offset.y * worldScale.y};
    return s;
}

}  // namespace engine

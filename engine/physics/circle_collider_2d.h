#pragma once
// A circle collider. A non-uniform scale stretches no circle: the larger of |x| and |y| wins.
#include "engine/physics/collider_2d.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    static constexpr std::string_view kTypeName = "CircleCollider2D";
    float radius = 0.5f;

    static void describe(Settings<CircleCollider2D>& s) {
        s.inherit<Collider2D>().field("radius", &CircleCollider2D::radius).range(0, 10000);
    }

    ColliderShape shape(Vec3 worldScale) const override;
};

}  // namespace engine

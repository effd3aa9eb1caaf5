#pragma once
// A box in its object's frame, turning with the object. Box2D rounds its corners by 0.01
// units, so two boxes that close already touch.
#include "engine/physics/collider_2d.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    static constexpr std::string_view kTypeName = "BoxCollider2D";
    Vec2 size{1, 1};

    static void describe(Settings<BoxCollider2D>& s) {
        s.inherit<Collider2D>().field("size", &BoxCollider2D::size).range(0, 10000);
    }

    ColliderShape shape(Vec3 worldScale) const override;
};

}  // namespace engine

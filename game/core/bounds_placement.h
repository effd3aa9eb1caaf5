#pragma once
// Edge placement: where a sprite goes to sit flush against one edge of the camera view, just
// inside it or just outside it. One strategy per location; the factory picks it. Sizes are
// the sprite's width and height as Extensions measures them, the other coordinate is the
// object's current world one.
#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/scene/settings.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// 0 names no location.
enum class BoundsLocation : std::int32_t {
    Top = 1,
    TopOffScreen = 2,
    Left = 200,
    LeftOffScreen = 201,
    Right = 300,
    RightOffScreen = 301,
    Bottom = 400,
    BottomOffScreen = 401,
};

// The coordinate(s) of an object's position that a placement leaves unchanged.
enum class Axis : std::int32_t { None = 0, X = 100, Y = 200, XY = 300 };

class BoundsPlacement {
public:
    virtual ~BoundsPlacement() = default;
    virtual engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const = 0;
};

// Top edge of the sprite on the top of the view.
class BoundsPlacementTop final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};
// Bottom edge of the sprite on the top of the view, so the sprite is just outside.
class BoundsPlacementTopOffScreen final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};
class BoundsPlacementLeft final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};
class BoundsPlacementLeftOffScreen final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};
class BoundsPlacementRight final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};
class BoundsPlacementRightOffScreen final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};
class BoundsPlacementBottom final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};
class BoundsPlacementBottomOffScreen final : public BoundsPlacement {
public:
    engine::Vec2 GetDesiredPosition(const engine::SpriteRenderer& s) const override;
};

class BoundsFactory {
public:
    // The strategy for the location (one shared instance each); for any other value an
    // error is logged and none returned.
    const BoundsPlacement* Make(BoundsLocation location) const;
};

}  // namespace game

ENGINE_ENUM_NAMES(game::BoundsLocation, {"Top", game::BoundsLocation::Top},
                  {"TopOffScreen", game::BoundsLocation::TopOffScreen},
                  {"Left", game::BoundsLocation::Left},
                  {"LeftOffScreen", game::BoundsLocation::LeftOffScreen},
                  {"Right", game::BoundsLocation::Right},
                  {"RightOffScreen", game::BoundsLocation::RightOffScreen},
                  {"Bottom", game::BoundsLocation::Bottom},
                  {"BottomOffScreen", game::BoundsLocation::BottomOffScreen});
ENGINE_ENUM_NAMES(game::Axis, {"None", game::Axis::None}, {"X", game::Axis::X},
                  {"Y", game::Axis::Y}, {"XY", game::Axis::XY});

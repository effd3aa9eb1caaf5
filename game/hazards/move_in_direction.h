#pragma once
// Straight-line travel along one of four directions: the obstacles' sweep. The direction is a
// small strategy made by the factory, so a value that names no direction simply yields no
// movement rather than a wrong one.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace engine {
class Placement;
}

namespace game {

enum class Direction : std::int32_t { Left = 1, Up = 100, Right = 200, Down = 300 };

class MovementDirection {
public:
    virtual ~MovementDirection() = default;
    virtual void UpdatePosition(engine::Placement& t) = 0;
};

class MoveDirectionImpl final : public MovementDirection {
public:
    MoveDirectionImpl(engine::Vec3 direction, float speed) : _speed(speed), _direction(direction) {}
    // One frame's step on the local position: speed × scaled step × the game-speed factor.
    void UpdatePosition(engine::Placement& t) override;

    engine::Vec3 direction() const { return _direction; }
    float speed() const { return _speed; }

private:
    float _speed;
    engine::Vec3 _direction;
};

class MovementDirectionFactory {
public:
    // None for a value that is not one of the four directions.
    std::unique_ptr<MovementDirection> Make(Direction direction, float speed) const;
};

class MoveInDirection : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MoveInDirection";
    Direction direction = Direction::Left;
    float distancePerSecond = 5;

    static void describe(engine::Settings<MoveInDirection>& s) {
        s.field("direction", &MoveInDirection::direction)
            .field("distancePerSecond", &MoveInDirection::distancePerSecond)
            .range(-1000, 1000);
    }

    void Setup(Direction moveDirection, float moveDistancePerSecond);
    bool isMoving() const { return _movement.has_value(); }

protected:
    void onFrame() override;
    // A re-used object stays still until it is set up again.
    void onDisable() override { _movement.reset(); }

private:
    std::optional<MoveDirectionImpl> _movement;
};

}  // namespace game

ENGINE_ENUM_NAMES(game::Direction, {"Left", game::Direction::Left}, {"Up", game::Direction::Up},
                  {"Right", game::Direction::Right}, {"Down", game::Direction::Down});

/*
 * Turns a direction and a speed into steady travel on the local position. Setup and the factory
 * both take their vector from unitOf, so they treat an unknown direction alike. A component moves
 * only from a successful Setup until it is disabled.
 */
#include "game/hazards/move_in_direction.h"

#include <optional>

#include "engine/engine.h"
#include "engine/scene/placement.h"
#include "game/run/score.h"

namespace game {

void MoveDirectionImpl::UpdatePosition(engine::Placement& t) {
    // At 5 units per second, a 0.02 second step and a factor of 1.5 this is 0.15 units.
    const float step = _speed * engine::clock().step() * Score::instance()->timeMultiplier;
    t.setLocalPosition(t.localPosition() + _direction * step);
}

namespace {
std::optional<engine::Vec3> unitOf(Direction direction) {
    switch (direction) {
        case Direction::Left:
            return engine::Vec3{-1, 0, 0};
        case Direction::Up:
            return engine::Vec3{0, 1, 0};
        case Direction::Right:
            return engine::Vec3{1, 0, 0};
        case Direction::Down:
            return engine::Vec3{0, -1, 0};
    }
    return std::nullopt;
}
}  // namespace

std::unique_ptr<MovementDirection> MovementDirectionFactory::Make(Direction direction,
                                                                  float speed) const {
    if (auto unit = unitOf(direction)) return std::make_unique<MoveDirectionImpl>(*unit, speed);
    return nullptr;
}

void MoveInDirection::Setup(Direction moveDirection, float moveDistancePerSecond) {
    direction = moveDirection;
    distancePerSecond = moveDistancePerSecond;
    // Walls are set up on every spawn: the movement is kept in place, not made on the heap.
    _movement.reset();
    // The reset above matters for an unknown direction: without it the previous movement would
    // carry on.
    if (auto unit = unitOf(direction)) _movement.emplace(*unit, distancePerSecond);
}

void MoveInDirection::onFrame() {
    if (_movement) _movement->UpdatePosition(placement());
}

}  // namespace game

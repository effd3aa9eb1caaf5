#include "game/hazards/move_in_direction.h"

#include "engine/engine.h"
#include "engine/scene/placement.h"
#include "game/run/score.h"

namespace game {

void MoveDirectionImpl::UpdatePosition(engine::Placement& t) {
    const float step = _speed * engine::clock().step() * Score::instance()->timeMultiplier;
    t.setLocalPosition(t.localPosition() + _direction * step);
}

std::unique_ptr<MovementDirection> MovementDirectionFactory::Make(Direction direction,
                                                                  float speed) const {
    switch (direction) {
        case Direction::Left:
            return std::make_unique<MoveDirectionImpl>(engine::Vec3{-1, 0, 0}, speed);
        case Direction::Up:
            return std::make_unique<MoveDirectionImpl>(engine::Vec3{0, 1, 0}, speed);
        case Direction::Right:
            return std::make_unique<MoveDirectionImpl>(engine::Vec3{1, 0, 0}, speed);
        case Direction::Down:
            return std::make_unique<MoveDirectionImpl>(engine::Vec3{0, -1, 0}, speed);
    }
    return nullptr;
}

void MoveInDirection::Setup(Direction moveDirection, float moveDistancePerSecond) {
    direction = moveDirection;
    distancePerSecond = moveDistancePerSecond;
    _movement = MovementDirectionFactory().Make(direction, distancePerSecond);
}

void MoveInDirection::onFrame() {
    if (_movement) _movement->UpdatePosition(placement());
}

}  // namespace game

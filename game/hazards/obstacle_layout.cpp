/*
 * Draws random wall layouts and puts them on pooled wall objects. SpawnNew asks the current
 * builder for a layout, takes a copy from the pool, resets it to the origin, applies the pieces
 * and then the root, and only then switches to the other builder. The horizontal and vertical
 * builders share the length draw and differ in which axis carries the length, in the edges used,
 * and in their gap and speed limits. The factory pairs two builders that sweep in opposite
 * directions.
 */
#include "game/hazards/obstacle_layout.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "game/core/object_pool.h"

namespace game {

std::array<float, 2> ObstacleDirectionalDataImpl::DrawLengths(float gap) {
    engine::Random& random = engine::random();
    // With a gap of 0.35 the draw runs from 0.05 to 0.60; drawing 0.20 leaves 0.45 for the other
    // piece. The upper limit keeps that other piece at MINIMUM_SCALE or longer, and a gap above
    // 0.9 would turn the range upside down.
    const float m = random.range(MINIMUM_SCALE, 1 - gap - MINIMUM_SCALE);
    const float other = 1 - m - gap;
    // An even toss decides which piece gets the drawn length.
    if (random.unit() >= 0.5f) return {m, other};
    return {other, m};
}

ObstacleDataContainer ObstacleHorizontalDataImpl::GetDefaultContainer() {
    ObstacleDataContainer c;
    c.moveDirection = moveDirection;
    c.moveDistancePerSecond = 0;
    c.parentBoundsLocation = boundsLocation;
    c.parentLockedAxis = Axis::Y;
    // The scales are placeholders until SetScale fills them. The final true is basedOnHeightOnly:
    // here the thickness is the x fraction, although OBSTACLE_HEIGHT is meant as a share of the
    // view's height.
    c.leftSide = {{0, 0}, Side::None, BoundsLocation::Top, Axis::None, true};
    c.rightSide = {{0, 0}, Side::None, BoundsLocation::Bottom, Axis::None, true};
    return c;
}

void ObstacleHorizontalDataImpl::SetScale(ObstacleDataContainerSide& leftSide,
                                          ObstacleDataContainerSide& rightSide) {
    const auto lengths = DrawLengths(MINIMUM_OBSTACLE_GAP);
    // The thickness goes into x and the length into y, since these pieces reach down from the top
    // and up from the bottom.
    leftSide.scale = {OBSTACLE_HEIGHT, lengths[0]};
    rightSide.scale = {OBSTACLE_HEIGHT, lengths[1]};
}

ObstacleDataContainer ObstacleHorizontalDataImpl::Build() {
    ObstacleDataContainer c = GetDefaultContainer();
    // Replaces the zero speed of the default container; x is the slowest and y the fastest sweep.
    c.moveDistancePerSecond =
        engine::random().range(MIN_MAX_MOVEMENT_SPEED.x, MIN_MAX_MOVEMENT_SPEED.y);
    SetScale(c.leftSide, c.rightSide);
    return c;
}

ObstacleDataContainer ObstacleVerticalDataImpl::GetDefaultContainer() {
    ObstacleDataContainer c;
    c.moveDirection = moveDirection;
    c.moveDistancePerSecond = 0;
    c.parentBoundsLocation = boundsLocation;
    c.parentLockedAxis = Axis::X;
    c.leftSide = {{0, 0}, Side::None, BoundsLocation::Left, Axis::None, false};
    c.rightSide = {{0, 0}, Side::None, BoundsLocation::Right, Axis::None, false};
    return c;
}

void ObstacleVerticalDataImpl::SetScale(ObstacleDataContainerSide& leftSide,
                                        ObstacleDataContainerSide& rightSide) {
    const auto lengths = DrawLengths(MINIMUM_OBSTACLE_GAP);
    // The axes are swapped against the horizontal wall: length in x, thickness in y. With the gap
    // of 0.45 the two lengths add up to 0.55.
    leftSide.scale = {lengths[0], OBSTACLE_HEIGHT};
    rightSide.scale = {lengths[1], OBSTACLE_HEIGHT};
}

ObstacleDataContainer ObstacleVerticalDataImpl::Build() {
    ObstacleDataContainer c = GetDefaultContainer();
    c.moveDistancePerSecond =
        engine::random().range(MIN_MAX_MOVEMENT_SPEED.x, MIN_MAX_MOVEMENT_SPEED.y);
    SetScale(c.leftSide, c.rightSide);
    return c;
}

// Takes ownership of both builders. The starting index is drawn once, so the first wall may come
// from either side, and strict alternation follows.
ObstacleDirectionalSpawner::ObstacleDirectionalSpawner(
    std::unique_ptr<ObstacleDirectionalData> dataDirectionOne,
    std::unique_ptr<ObstacleDirectionalData> dataDirectionTwo)
    : _dataBuilders{std::move(dataDirectionOne), std::move(dataDirectionTwo)},
      _currentIndex(engine::random().rangeInt(0, 1)) {}

engine::Ref<engine::SceneObject> ObstacleDirectionalSpawner::SpawnNew(
    const std::string& prefabName) {
    engine::Ref<ObjectPool> pool = ObjectPool::instance();
    // Checked before the layout is drawn, so a scene without a pool uses up no random numbers here
    // and leaves the alternation as it was.
    if (!pool) throw ObjectPoolNotFound();
    const ObstacleDataContainer c = _dataBuilders[static_cast<std::size_t>(_currentIndex)]->Build();
    engine::Ref<engine::SceneObject> obj = pool->GetObjectForType(prefabName, false);
    // The pool has said which name it lacks.
    if (!obj) return {};
    // A reused copy may still stand where its last sweep left it, and ApplyData counts on the wall
    // being at the origin.
    obj->placement().setPosition({0, 0, 0});
    if (auto data = obj->findComponent<ObstacleData>()) {
        ApplyData(*data, c);
    } else {
        // The copy is still returned and the direction still switches; it merely keeps whatever
        // layout it had. A pool miss, in contrast, returns earlier, so the next call tries the
        // same direction again.
        engine::log::error("No ObstacleData on " + obj->name());
    }
    SwitchLocations();
    return obj;
}

void ObstacleDirectionalSpawner::ApplyData(ObstacleData& data,
                                           const ObstacleDataContainer& dataContainer) {
    // The pieces are placed while the wall stands at the origin; moving the wall to its start
    // edge afterwards carries them along.
    ApplyIndividualObstacleData(data, ObstacleData::ObstacleSide::Left, dataContainer.leftSide);
    ApplyIndividualObstacleData(data, ObstacleData::ObstacleSide::Right, dataContainer.rightSide);
    data.SetupParent(dataContainer.parentBoundsLocation, dataContainer.parentLockedAxis,
                     dataContainer.moveDirection, dataContainer.moveDistancePerSecond);
}

void ObstacleDirectionalSpawner::ApplyIndividualObstacleData(
    ObstacleData& mainData, ObstacleData::ObstacleSide side,
    const ObstacleDataContainerSide& sideData) {
    mainData.SetupObstacle(side, sideData.scale, sideData.lockedScaleSide, sideData.boundsLocation,
                           sideData.lockedAxis, sideData.basedOnHeightOnly);
}

void ObstacleDirectionalSpawner::SwitchLocations() {
    // Steps 0, 1, 0, 1; the remainder keeps the index inside the builder array.
    _currentIndex = (_currentIndex + 1) % static_cast<int>(_dataBuilders.size());
}

std::unique_ptr<ObstacleDirectionSpawner> ObstacleDirectionalSpawnerFactory::Make(
    ObstacleSpawnDirection direction) const {
    // Each builder pairs its sweep with the opposite off-screen edge, so a wall moving left starts
    // beyond the right edge and crosses the view.
    switch (direction) {
        case ObstacleSpawnDirection::Horizontal:
            return std::make_unique<ObstacleDirectionalSpawner>(
                std::make_unique<ObstacleHorizontalDataImpl>(Direction::Left,
                                                             BoundsLocation::RightOffScreen),
                std::make_unique<ObstacleHorizontalDataImpl>(Direction::Right,
                                                             BoundsLocation::LeftOffScreen));
        case ObstacleSpawnDirection::Vertical:
            return std::make_unique<ObstacleDirectionalSpawner>(
                std::make_unique<ObstacleVerticalDataImpl>(Direction::Up,
                                                           BoundsLocation::BottomOffScreen),
                std::make_unique<ObstacleVerticalDataImpl>(Direction::Down,
                                                           BoundsLocation::TopOffScreen));
    }
    // Reached only by a number cast to the enum that matches neither name, such as 50; callers
    // must check for null.
    return nullptr;
}

}  // namespace game

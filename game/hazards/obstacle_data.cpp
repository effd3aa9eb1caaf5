/*
 * Hands a wall's layout values to the components that act on them: SetupParent feeds the root's
 * placement and sweep, SetupObstacle feeds one piece's scale and placement. Both log an error and
 * change nothing when a needed reference is missing, so neither applies half a layout.
 */
#include "game/hazards/obstacle_data.h"

#include "engine/core/log.h"

namespace game {

void ObstacleData::onCreate() {
    // Copies the two settings structs, so a later change to leftObstacleData or rightObstacleData
    // is not seen by GetDataFromSide until this runs again.
    _individualObstacleData = {leftObstacleData, rightObstacleData};
    _built = true;
}

const ObstacleIndividualData& ObstacleData::GetDataFromSide(ObstacleSide side) {
    if (!_built) onCreate();
    // Index 0 is the left piece, as in onCreate; a side value other than Right also gets it.
    return _individualObstacleData[side == ObstacleSide::Right ? 1 : 0];
}

void ObstacleData::SetupParent(BoundsLocation location, Axis lockedAxis, Direction moveDirection,
                               float moveDistancePerSecond) {
    if (!placementMain || !movement) {
        engine::log::error("Obstacle without its placement or movement: " + object().name());
        return;
    }
    placementMain->Setup(location, lockedAxis);
    movement->Setup(moveDirection, moveDistancePerSecond);
}

void ObstacleData::SetupObstacle(ObstacleSide side, engine::Vec2 multiplyBy, Side lockRatioTo,
                                 BoundsLocation location, Axis lockedAxis, bool basedOnHeightOnly) {
    UpdateObstacleSideData(GetDataFromSide(side), multiplyBy, lockRatioTo, location, lockedAxis,
                           basedOnHeightOnly);
}

void ObstacleData::UpdateObstacleSideData(const ObstacleIndividualData& data,
                                          engine::Vec2 multiplyBy, Side lockRatioTo,
                                          BoundsLocation location, Axis lockedAxis,
                                          bool basedOnHeightOnly) {
    if (!data.scale || !data.placement) {
        engine::log::error("Obstacle piece without its scale or placement: " + object().name());
        return;
    }
    // Scale first: the placement measures the piece's size.
    data.scale->Setup(multiplyBy, lockRatioTo, basedOnHeightOnly);
    data.placement->Setup(location, lockedAxis);
}

}  // namespace game

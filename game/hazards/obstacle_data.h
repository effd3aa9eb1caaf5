#pragma once
// A wall with one gap, as one pooled object: the root carries the whole wall's placement and
// sweep, each of its two pieces its own fitting to the view and its own edge placement. The
// layout is described by a plain value (ObstacleDataContainer) and applied here.
#include <array>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/core/bounds_placement.h"
#include "game/core/extensions.h"
#include "game/core/place_at_camera_bounds.h"
#include "game/core/scale_to_screen_size.h"
#include "game/hazards/move_in_direction.h"

namespace game {

// The two components of one piece, set in the template.
struct ObstacleIndividualData {
    engine::Ref<ScaleToScreenSize> scale;
    engine::Ref<PlaceAtCameraBounds> placement;

    static void describe(engine::Settings<ObstacleIndividualData>& s) {
        s.field("scale", &ObstacleIndividualData::scale)
            .field("placement", &ObstacleIndividualData::placement);
    }
};

// One piece's layout.
struct ObstacleDataContainerSide {
    engine::Vec2 scale{0, 0};  // fractions of the view
    Side lockedScaleSide = Side::None;
    BoundsLocation boundsLocation = BoundsLocation::Top;
    Axis lockedAxis = Axis::None;
    bool basedOnHeightOnly = false;
};

// One obstacle's layout: where the wall starts, how it sweeps, and its two pieces.
struct ObstacleDataContainer {
    Direction moveDirection = Direction::Left;
    float moveDistancePerSecond = 0;
    BoundsLocation parentBoundsLocation = BoundsLocation::Top;
    Axis parentLockedAxis = Axis::None;
    ObstacleDataContainerSide leftSide;
    ObstacleDataContainerSide rightSide;
};

class ObstacleData : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ObstacleData";
    // Left is the first piece (the top one of a horizontal sweep, the left one of a vertical).
    enum class ObstacleSide : std::int32_t { Left = 0, Right = 1 };

    engine::Ref<PlaceAtCameraBounds> placementMain;
    engine::Ref<MoveInDirection> movement;
    ObstacleIndividualData leftObstacleData;
    ObstacleIndividualData rightObstacleData;

    static void describe(engine::Settings<ObstacleData>& s) {
        s.field("placementMain", &ObstacleData::placementMain)
            .field("movement", &ObstacleData::movement)
            .field("leftObstacleData", &ObstacleData::leftObstacleData)
            .field("rightObstacleData", &ObstacleData::rightObstacleData);
    }

    void SetupParent(BoundsLocation location, Axis lockedAxis, Direction moveDirection,
                     float moveDistancePerSecond);
    void SetupObstacle(ObstacleSide side, engine::Vec2 multiplyBy, Side lockRatioTo,
                       BoundsLocation location, Axis lockedAxis, bool basedOnHeightOnly);

protected:
    void onCreate() override;

private:
    // A copy laid out before it was ever active has not been created yet: build then.
    const ObstacleIndividualData& GetDataFromSide(ObstacleSide side);
    void UpdateObstacleSideData(const ObstacleIndividualData& data, engine::Vec2 multiplyBy,
                                Side lockRatioTo, BoundsLocation location, Axis lockedAxis,
                                bool basedOnHeightOnly);

    std::array<ObstacleIndividualData, 2> _individualObstacleData;
    bool _built = false;
};

}  // namespace game

ENGINE_ENUM_NAMES(game::ObstacleData::ObstacleSide,
                  {"Left", game::ObstacleData::ObstacleSide::Left},
                  {"Right", game::ObstacleData::ObstacleSide::Right});

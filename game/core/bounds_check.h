#pragma once
// Tells the other components of its object when the object has come into the camera view
// (widened by BOUNDS_OFFSET on every side) and, later, when it has gone out again. Each event
// is raised at most once per enable, never both in one frame, and "left" only after
// "entered": objects spawned outside the view and moving in are not taken for leaving.
// Subscribers add their handler when enabled and remove it when disabled.
#include <optional>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "game/core/check_action.h"

namespace game {

class BoundsCheck : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BoundsCheck";
    engine::Event<> onEnterBounds;
    engine::Event<> onLeftBounds;

    // The object's pivot (not its sprite's extent) against the widened view of the main
    // camera, edges included; depth is ignored.
    bool IsInBounds() const;
    bool IsOutOfBounds() const { return !IsInBounds(); }

protected:
    void onEnable() override;
    void onCreate() override;
    void onFrame() override;

private:
    static constexpr float BOUNDS_OFFSET = 1.0f;

    bool AllEventsRaised() const { return enterBoundsRaised && leaveBoundsRaised; }
    bool ShouldRaiseEnteredBounds();
    void RaiseEnteredBounds();
    bool ShouldRaiseLeftBounds();
    void RaiseLeftBounds();

    // Made before the first frame; both latch until the next enable.
    std::optional<CheckAction> enterBounds;
    std::optional<CheckAction> leaveBounds;
    bool enterBoundsRaised = false;
    bool leaveBoundsRaised = false;
};

}  // namespace game

/*
 * Raises one event when its object enters the main camera's view and another when it later leaves,
 * each at most once per enabling. Every frame tests entry first, then leaving; two flags record
 * what has been raised, and onEnable clears them so a reused object starts over.
 */
#include "game/core/bounds_check.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game/core/extensions.h"

namespace game {

bool BoundsCheck::IsInBounds() const {
    Bounds view = Extensions::OrthographicBounds(*engine::Camera::main());
    engine::Vec3 min = view.min();
    engine::Vec3 max = view.max();
    engine::Vec3 p = placement().position();
    // Edges count as inside and z is ignored. The offset widens the view on every side: with an
    // offset of 1, a view ending at x = 5 still includes 6.
    return min.x - BOUNDS_OFFSET <= p.x && p.x <= max.x + BOUNDS_OFFSET &&
           min.y - BOUNDS_OFFSET <= p.y && p.y <= max.y + BOUNDS_OFFSET;
}

void BoundsCheck::onEnable() {
    enterBoundsRaised = false;
    leaveBoundsRaised = false;
    if (enterBounds) enterBounds->Reset();
    if (leaveBounds) leaveBounds->Reset();
}

// Built with the object (a pooled copy is made at the scene's load), not at its first
// activation in play.
void BoundsCheck::onCreate() {
    enterBounds.emplace(std::vector<CheckDelegate>{[this] { return IsInBounds(); }});
    // Leaving needs a passed entry check first, so an object that starts outside the view has not
    // left it.
    leaveBounds.emplace(std::vector<CheckDelegate>{[this] { return enterBounds->HasPassedCheck(); },
                                                   [this] { return IsOutOfBounds(); }});
}

void BoundsCheck::onFrame() {
    if (AllEventsRaised()) return;
    if (ShouldRaiseEnteredBounds()) {
        RaiseEnteredBounds();
        // Ends the frame here, so leaving is raised on a later frame than entering.
        return;
    }
    if (ShouldRaiseLeftBounds()) RaiseLeftBounds();
}

bool BoundsCheck::ShouldRaiseEnteredBounds() {
    return !enterBoundsRaised && enterBounds->HasPassedCheck();
}

void BoundsCheck::RaiseEnteredBounds() {
    onEnterBounds.raise();
    enterBoundsRaised = true;
}

bool BoundsCheck::ShouldRaiseLeftBounds() {
    return !leaveBoundsRaised && leaveBounds->HasPassedCheck();
}

void BoundsCheck::RaiseLeftBounds() {
    onLeftBounds.raise();
    leaveBoundsRaised = true;
}

}  // namespace game

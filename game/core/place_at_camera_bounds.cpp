/*
 * Moves the object to the point that a placement strategy returns for its sprite. Setup stores its
 * arguments, resets the local position, asks for the point, restores a locked coordinate and
 * writes the result. Without a sprite it logs an error and changes nothing.
 */
#include "game/core/place_at_camera_bounds.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace game {

void PlaceAtCameraBounds::onCreate() {
    if (!spriteRenderer) spriteRenderer = findComponent<engine::SpriteRenderer>();
}

void PlaceAtCameraBounds::Setup(BoundsLocation location, Axis lockedAxis) {
    if (!spriteRenderer) {
        engine::log::error("No spriterenderer found: stopping placement");
        return;
    }
    boundsLocation = location;
    lockAxis = lockedAxis;
    // Comes before the early returns below, so a double lock or an unknown location leaves the
    // object at its parent's origin.
    placement().setLocalPosition({0, 0, 0});
    if (BothAxisLocked()) {
        engine::log::info("Both Axis locked: stopping placement");
        return;
    }
    std::optional<engine::Vec2> desired = GetDesiredPosition();
    if (!desired) return;
    engine::Vec2 d = *desired;
    // After the reset above these read the parent's origin.
    if (lockAxis == Axis::Y) d.y = placement().position().y;
    if (lockAxis == Axis::X) d.x = placement().position().x;
    placement().setPosition({d.x, d.y, 0});
}

std::optional<engine::Vec2> PlaceAtCameraBounds::GetDesiredPosition() const {
    const BoundsPlacement* strategy = BoundsFactory().Make(boundsLocation);
    if (!strategy) return std::nullopt;
    return strategy->GetDesiredPosition(*spriteRenderer);
}

}  // namespace game

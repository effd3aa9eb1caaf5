#pragma once
// Puts its object flush against one edge of the camera view when asked (the obstacles lay
// out their parts with it each time). The object is first brought back to its parent's
// origin, so every call is independent of the previous one; a locked axis keeps that origin's
// coordinate.
#include <optional>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/core/bounds_placement.h"

namespace game {

class PlaceAtCameraBounds : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PlaceAtCameraBounds";
    // The sprite whose size is used; the one on this object when not set.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    BoundsLocation boundsLocation = BoundsLocation::Left;
    Axis lockAxis = Axis::None;

    static void describe(engine::Settings<PlaceAtCameraBounds>& s) {
        s.field("spriteRenderer", &PlaceAtCameraBounds::spriteRenderer)
            .field("boundsLocation", &PlaceAtCameraBounds::boundsLocation)
            .field("lockAxis", &PlaceAtCameraBounds::lockAxis);
    }

    void Setup(BoundsLocation location, Axis lockedAxis);

protected:
    void onCreate() override;

private:
    bool BothAxisLocked() const { return lockAxis == Axis::XY; }
    // None when the location names no strategy (the factory has logged it).
    std::optional<engine::Vec2> GetDesiredPosition() const;
};

}  // namespace game

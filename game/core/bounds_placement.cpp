/*
 * Works out where an object must stand for its sprite to touch one edge of the main camera's view,
 * from inside or outside. Each strategy takes a fresh measurement, replaces the coordinate that
 * crosses its edge with that edge shifted by half the sprite, and passes the other coordinate
 * through. The factory turns a location into a strategy. No object is moved here; the caller
 * applies the returned point.
 */
#include "game/core/bounds_placement.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/core/extensions.h"

namespace game {
namespace {

// What every strategy reads: the view, the sprite's size and its object's position.
struct Measure {
    engine::Vec3 min, max;
    float w, h;
    engine::Vec2 p;
    explicit Measure(const engine::SpriteRenderer& s) {
        // A main camera must exist by the time a strategy is asked, as it is dereferenced here.
        Bounds view = Extensions::OrthographicBounds(*engine::Camera::main());
        min = view.min();
        max = view.max();
        w = Extensions::Width(s);
        h = Extensions::Height(s);
        p = s.placement().position().xy();
    }
};

}  // namespace

engine::Vec2 BoundsPlacementTop::GetDesiredPosition(const engine::SpriteRenderer& s) const {
    Measure m(s);
    // Half the height below the edge, taking the position as the sprite's middle: a view top of 5
    // and a height of 2 give y = 4, so the sprite spans 3 to 5.
    return {m.p.x, m.max.y - m.h / 2};
}
engine::Vec2 BoundsPlacementTopOffScreen::GetDesiredPosition(
    const engine::SpriteRenderer& s) const {
    Measure m(s);
    // With the same numbers y = 6 and the sprite spans 5 to 7, still touching the edge.
    return {m.p.x, m.max.y + m.h / 2};
}
engine::Vec2 BoundsPlacementLeft::GetDesiredPosition(const engine::SpriteRenderer& s) const {
    Measure m(s);
    return {m.min.x + m.w / 2, m.p.y};
}
engine::Vec2 BoundsPlacementLeftOffScreen::GetDesiredPosition(
    const engine::SpriteRenderer& s) const {
    Measure m(s);
    // Outside the left edge means subtracting: an edge at -8 and a width of 2 give x = -9.
    return {m.min.x - m.w / 2, m.p.y};
}
engine::Vec2 BoundsPlacementRight::GetDesiredPosition(const engine::SpriteRenderer& s) const {
    Measure m(s);
    return {m.max.x - m.w / 2, m.p.y};
}
engine::Vec2 BoundsPlacementRightOffScreen::GetDesiredPosition(
    const engine::SpriteRenderer& s) const {
    Measure m(s);
    return {m.max.x + m.w / 2, m.p.y};
}
engine::Vec2 BoundsPlacementBottom::GetDesiredPosition(const engine::SpriteRenderer& s) const {
    Measure m(s);
    return {m.p.x, m.min.y + m.h / 2};
}
engine::Vec2 BoundsPlacementBottomOffScreen::GetDesiredPosition(
    const engine::SpriteRenderer& s) const {
    Measure m(s);
    return {m.p.x, m.min.y - m.h / 2};
}

// The result points to a function-local static, so it stays valid between calls and the caller
// must not delete it.
const BoundsPlacement* BoundsFactory::Make(BoundsLocation location) const {
    // The strategies hold nothing, so one of each serves every placement.
    static const BoundsPlacementTop top;
    static const BoundsPlacementTopOffScreen topOff;
    static const BoundsPlacementLeft left;
    static const BoundsPlacementLeftOffScreen leftOff;
    static const BoundsPlacementRight right;
    static const BoundsPlacementRightOffScreen rightOff;
    static const BoundsPlacementBottom bottom;
    static const BoundsPlacementBottomOffScreen bottomOff;
    switch (location) {
        case BoundsLocation::Top:
            return &top;
        case BoundsLocation::TopOffScreen:
            return &topOff;
        case BoundsLocation::Left:
            return &left;
        case BoundsLocation::LeftOffScreen:
            return &leftOff;
        case BoundsLocation::Right:
            return &right;
        case BoundsLocation::RightOffScreen:
            return &rightOff;
        case BoundsLocation::Bottom:
            return &bottom;
        case BoundsLocation::BottomOffScreen:
            return &bottomOff;
    }
    // Reached by a value that matches no case, such as 0; callers must test for null before using
    // the result.
    engine::log::error("Bounds placement not set");
    return nullptr;
}

}  // namespace game

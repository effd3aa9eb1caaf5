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
    return {m.p.x, m.max.y - m.h / 2};
}
engine::Vec2 BoundsPlacementTopOffScreen::GetDesiredPosition(
    const engine::SpriteRenderer& s) const {
    Measure m(s);
    return {m.p.x, m.max.y + m.h / 2};
}
engine::Vec2 BoundsPlacementLeft::GetDesiredPosition(const engine::SpriteRenderer& s) const {
    Measure m(s);
    return {m.min.x + m.w / 2, m.p.y};
}
engine::Vec2 BoundsPlacementLeftOffScreen::GetDesiredPosition(
    const engine::SpriteRenderer& s) const {
    Measure m(s);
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

std::unique_ptr<BoundsPlacement> BoundsFactory::Make(BoundsLocation location) const {
    switch (location) {
        case BoundsLocation::Top:
            return std::make_unique<BoundsPlacementTop>();
        case BoundsLocation::TopOffScreen:
            return std::make_unique<BoundsPlacementTopOffScreen>();
        case BoundsLocation::Left:
            return std::make_unique<BoundsPlacementLeft>();
        case BoundsLocation::LeftOffScreen:
            return std::make_unique<BoundsPlacementLeftOffScreen>();
        case BoundsLocation::Right:
            return std::make_unique<BoundsPlacementRight>();
        case BoundsLocation::RightOffScreen:
            return std::make_unique<BoundsPlacementRightOffScreen>();
        case BoundsLocation::Bottom:
            return std::make_unique<BoundsPlacementBottom>();
        case BoundsLocation::BottomOffScreen:
            return std::make_unique<BoundsPlacementBottomOffScreen>();
    }
    engine::log::error("Bounds placement not set");
    return nullptr;
}

}  // namespace game

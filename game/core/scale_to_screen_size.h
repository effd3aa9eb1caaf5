#pragma once
// Sizes a sprite as fractions of the camera view rather than in world units, so walls,
// launchers and projectiles look the same on every aspect ratio. The result is a local scale:
// with no scaled parents the sprite then covers multiplyBy.x of the view's width and
// multiplyBy.y of its height (or the locked side's share on both axes).
#include "engine/core/math.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/core/extensions.h"

namespace game {

class ScaleToScreenSize : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ScaleToScreenSize";
    engine::Vec2 multiplyBy{1, 1};
    // Measure the width fraction against the view's height; read only by scaleOnStart.
    bool basedOnHeightOnly = false;
    Side lockRatioTo = Side::None;
    bool scaleOnStart = false;

    static void describe(engine::Settings<ScaleToScreenSize>& s) {
        s.field("multiplyBy", &ScaleToScreenSize::multiplyBy)
            .range(-1000, 1000)
            .field("basedOnHeightOnly", &ScaleToScreenSize::basedOnHeightOnly)
            .field("lockRatioTo", &ScaleToScreenSize::lockRatioTo)
            .field("scaleOnStart", &ScaleToScreenSize::scaleOnStart)
            .needs<engine::SpriteRenderer>();
    }

    // The local scale that fits the sprite now; changes nothing.
    engine::Vec2 Simulate(bool heightOnly);
    // Keeps multiplyBy and lockRatioTo (not heightOnly) and applies Simulate as (x, y, 0).
    void Setup(engine::Vec2 multiply, Side lockRatio, bool heightOnly);

protected:
    void onCreate() override;

private:
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
};

}  // namespace game

#pragma once
// Keeps a motion trail a little narrower than its sprite (80 % of its width), once before the
// first frame and, with continouslyUpdate, whenever the sprite's width changes afterwards (a
// projectile that grows or shrinks).
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class ScaleTrailRendererToSpriteWidth : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ScaleTrailRendererToSpriteWidth";
    bool continouslyUpdate = false;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::TrailRenderer> trailRenderer;

    static void describe(engine::Settings<ScaleTrailRendererToSpriteWidth>& s) {
        s.field("continouslyUpdate", &ScaleTrailRendererToSpriteWidth::continouslyUpdate)
            .field("spriteRenderer", &ScaleTrailRendererToSpriteWidth::spriteRenderer)
            .field("trailRenderer", &ScaleTrailRendererToSpriteWidth::trailRenderer);
    }

protected:
    void onBegin() override;
    void onFrame() override;

private:
    // The sprite's own width × its object's local x scale × 0.8.
    float GetSpriteWidth() const;
    void ScaleTrailRendererWidth() { trailRenderer->startWidth = _cachedWidth; }

    float _cachedWidth = 0;
};

}  // namespace game

/*
 * Measures the sprite, keeps the result in _cachedWidth and copies it to the trail's start width.
 */
#include "game/core/scale_trail_renderer_to_sprite_width.h"

#include "engine/scene/scene_object.h"

namespace game {

// A sprite 2 units wide at local scale 1.5 gives 2.4; scaling by parents is not counted.
float ScaleTrailRendererToSpriteWidth::GetSpriteWidth() const {
    return spriteRenderer->sprite.size().x * spriteRenderer->placement().localScale().x * 0.8f;
}

void ScaleTrailRendererToSpriteWidth::onBegin() {
    _cachedWidth = GetSpriteWidth();
    ScaleTrailRendererWidth();
}

void ScaleTrailRendererToSpriteWidth::onFrame() {
    if (!continouslyUpdate) return;
    float width = GetSpriteWidth();
    if (width == _cachedWidth) return;
    _cachedWidth = width;
    ScaleTrailRendererWidth();
}

}  // namespace game

/*
 * Derives the view's box from the orthographic size and the screen's pixel ratio, and sprite sizes
 * from the local scale.
 */
#include "game/core/extensions.h"

#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"

namespace game {

Bounds Extensions::OrthographicBounds(const engine::Camera& camera) {
    const engine::Screen& screen = engine::screen();
    // The orthographic size is half the view's height: 5 on a 1920 by 1080 screen gives a view 10
    // high and about 17.8 wide.
    float height = 2.0f * camera.orthographicSize;
    float width = float(screen.width()) / float(screen.height()) * height;
    return {camera.placement().position(), {width, height, 0}};
}

float Extensions::Width(const engine::SpriteRenderer& spriteRenderer) {
    return spriteRenderer.sprite.size().x * spriteRenderer.placement().localScale().x;
}

float Extensions::Height(const engine::SpriteRenderer& spriteRenderer) {
    return spriteRenderer.sprite.size().y * spriteRenderer.placement().localScale().y;
}

}  // namespace game

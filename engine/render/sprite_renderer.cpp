/*
 * Scales the sprite's own size to world units, then to pixels, and issues one canvas call per
 * draw.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/render/canvas.h"
#include "engine/scene/placement.h"

namespace engine {

Vec2 SpriteRenderer::worldSize() const {
    Vec3 scale = placement().worldScale();
    Vec2 size = sprite.size();
    return {size.x * scale.x, size.y * scale.y};
}

void SpriteRenderer::draw(DrawContext& context) {
    if (!sprite || color.a <= 0) return;
    Vec2 size = worldSize() * context.pixelsPerUnit;
    // A flip negates the size, so it cancels a negative world scale: width 2 at scale -1 gives -2,
    // flipped 2.
    if (flipX) size.x = -size.x;
    if (flipY) size.y = -size.y;
    context.canvas.drawSprite(sprite, context.toPixels(placement().position()), size,
                              placement().rotation(), color);
}

}  // namespace engine

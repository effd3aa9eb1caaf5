/*
 * Draws one image per call, as two plain triangles when it has no sprite and as a sprite
 * otherwise. The tint and the pressed look are settled first, since both paths use them. Sizes
 * stay positive through the aspect fitting, and mirroring is applied last.
 */
#include "engine/ui/ui_image.h"

#include "engine/render/canvas.h"
#include "engine/scene/placement.h"

namespace engine {

Color UIImage::materialColor(const std::string& name) const {
    auto it = material_.find(name);
    return it == material_.end() ? Color::white() : it->second;
}

void UIImage::draw(DrawContext& context) {
    Look look = this->look(context);
    Color tint = multiply(drawnColor(), look.tint);
    // Fully transparent images stop here, before any rectangle is worked out.
    if (tint.a <= 0) return;
    auto shown = rectPixels(context.camera);
    if (!shown) return;
    ScreenRect rect = *shown;
    Vec2 drawn = rect.size() * look.scale;
    if (drawn.x <= 0 || drawn.y <= 0) return;
    Vec2 centre = look.apply(rect.centre());
    float rotation = placement().rotation();

    if (!sprite) {
        Vec2 half = drawn * 0.5f;
        Vec2 corners[4] = {
            {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        // Corners turn about the origin before moving to the centre, so the panel spins in place.
        for (Vec2& c : corners) c = centre + rotateDeg(c, rotation);
        ColoredVertex v[4] = {
            {corners[0], tint}, {corners[1], tint}, {corners[2], tint}, {corners[3], tint}};
        context.canvas.drawTriangles({v[0], v[1], v[2], v[0], v[2], v[3]});
        return;
    }
    Vec2 picture = sprite.size();
    if (preserveAspect && picture.x > 0 && picture.y > 0) {
        float aspect = picture.x / picture.y;
        // A 200 by 100 picture has aspect 2; in a 300 by 100 box 3 > 2, so the width drops to 200.
        if (drawn.x / drawn.y > aspect)
            drawn.x = drawn.y * aspect;
        else
            drawn.y = drawn.x / aspect;
    }
    // A negative scale mirrors the picture, as it does a sprite's.
    Vec3 scale = placement().worldScale();
    if (scale.x < 0) drawn.x = -drawn.x;
    if (scale.y < 0) drawn.y = -drawn.y;
    context.canvas.drawSprite(sprite, centre, drawn, rotation, tint);
}

}  // namespace engine

/*
 * Turns the points into a strip in screen pixels, with width and colour blended from start to end,
 * and hands its triangles to the canvas.
 */
#include "engine/render/line_renderer.h"

#include "engine/render/strip.h"
#include "engine/scene/placement.h"

namespace engine {

void LineRenderer::draw(DrawContext& context) {
    if (positions.size() < 2) return;
    // A loop comes back to its first point.
    const std::size_t count = positions.size() + (loop ? 1 : 0);
    strip_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        // At least two points keep the divisor above zero. A loop of three has count 4, so t runs
        // 0, 1/3, 2/3, 1 and the last index wraps to point 0.
        float t = float(i) / float(count - 1);
        const Vec3& at = positions[i % positions.size()];
        Vec3 world = useWorldSpace ? at : placement().toWorld(at);
        Color c = Color::lerp(startColor, endColor, t);
        strip_.push_back({context.toPixels(world),
                          (startWidth + (endWidth - startWidth) * t) * context.pixelsPerUnit, c});
    }
    buildStrip(strip_, vertices_);
    context.canvas.drawTriangles(vertices_);
}

}  // namespace engine

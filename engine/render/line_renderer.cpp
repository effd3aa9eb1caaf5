#include "engine/render/line_renderer.h"

#include "engine/render/strip.h"
#include "engine/scene/placement.h"

namespace engine {

void LineRenderer::draw(DrawContext& context) {
    if (positions.size() < 2) return;
    std::vector<Vec3> path = positions;
    if (loop) path.push_back(positions.front());
    std::vector<StripPoint> strip;
    strip.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        float t = float(i) / float(path.size() - 1);
        Vec3 world = useWorldSpace ? path[i] : placement().toWorld(path[i]);
        Color c = Color::lerp(startColor, endColor, t);
        strip.push_back({context.toPixels(world),
                         (startWidth + (endWidth - startWidth) * t) * context.pixelsPerUnit, c});
    }
    context.canvas.drawTriangles(buildStrip(strip));
}

}  // namespace engine

#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/render/strip.h"

namespace engine {
void TrailRenderer::onEnable() {
    points_.clear();
    Drawable::onEnable();
}

void TrailRenderer::onFrame() {
    double now = engine().clock().time();
    while (!points_.empty() && now - points_.front().born > time) points_.pop_front();
    if (!emitting) return;
    Vec2 here = placement().position().xy();
    if (points_.empty() || Vec2::distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

void TrailRenderer::draw(DrawContext& context) {
    if (points_.empty() || time <= 0) return;
    double now = engine().clock().time();
    std::vector<StripPoint> strip;
    strip.reserve(points_.size() + 1);
    // Head first: the object's current place, then the recorded points back to the oldest.
    auto add = [&](Vec2 world, double born) {
        float age = std::clamp(float((now - born) / time), 0.0f, 1.0f);
        strip.push_back({context.toPixels(world),
                         (startWidth + (endWidth - startWidth) * age) * context.pixelsPerUnit,
                         Color::lerp(startColor, endColor, age)});
    };
    add(placement().position().xy(), now);
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) add(it->position, it->born);
    context.canvas.drawTriangles(buildStrip(strip));
}

}  // namespace engine

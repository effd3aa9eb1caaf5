#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/render/strip.h"

namespace engine {
void TrailRenderer::onEnable() {
    clear();
    // Room for a trail's whole length at up to 240 frames a second, twice over since old
    // points are dropped in batches: play then never grows the lists.
    const std::size_t most = 2 * (std::size_t(std::max(0.0f, time) * 240.0f) + 2);
    points_.reserve(most);
    strip_.reserve(most + 1);
    Drawable::onEnable();
}

void TrailRenderer::onFrame() {
    double now = engine().clock().time();
    while (oldest_ < points_.size() && now - points_[oldest_].born > time) ++oldest_;
    if (oldest_ == points_.size()) {
        clear();
    } else if (oldest_ * 2 >= points_.size()) {
        points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(oldest_));
        oldest_ = 0;
    }
    if (!emitting) return;
    Vec2 here = placement().position().xy();
    if (pointCount() == 0 || Vec2::distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

void TrailRenderer::draw(DrawContext& context) {
    if (pointCount() == 0 || time <= 0) return;
    double now = engine().clock().time();
    std::vector<StripPoint>& strip = strip_;
    strip.clear();
    // Head first: the object's current place, then the recorded points back to the oldest.
    auto add = [&](Vec2 world, double born) {
        float age = std::clamp(float((now - born) / time), 0.0f, 1.0f);
        strip.push_back({context.toPixels(world),
                         (startWidth + (endWidth - startWidth) * age) * context.pixelsPerUnit,
                         Color::lerp(startColor, endColor, age)});
    };
    add(placement().position().xy(), now);
    for (std::size_t i = points_.size(); i-- > oldest_;) add(points_[i].position, points_[i].born);
    buildStrip(strip, vertices_);
    context.canvas.drawTriangles(vertices_);
}

}  // namespace engine

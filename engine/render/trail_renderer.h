#pragma once
// A fading ribbon behind a moving object. Points are recorded in game time, so a trail stands
// still while the game is paused; a trail whose object is disabled starts afresh.
#include <vector>

#include "engine/render/drawable.h"
#include "engine/render/strip.h"
#include "engine/scene/settings.h"

namespace engine {

class TrailRenderer : public Drawable {
public:
    static constexpr std::string_view kTypeName = "TrailRenderer";
    float time = 0.5f;  // seconds a point lives
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;

    static void describe(Settings<TrailRenderer>& s) {
        s.inherit<Drawable>()
            .field("time", &TrailRenderer::time)
            .range(0, 60)
            .field("startWidth", &TrailRenderer::startWidth)
            .range(0, 1000)
            .field("endWidth", &TrailRenderer::endWidth)
            .range(0, 1000)
            .field("startColor", &TrailRenderer::startColor)
            .field("endColor", &TrailRenderer::endColor)
            .field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .range(0, 1000)
            .field("emitting", &TrailRenderer::emitting);
    }

    void clear() {
        points_.clear();
        oldest_ = 0;
    }
    std::size_t pointCount() const { return points_.size() - oldest_; }
    void draw(DrawContext& context) override;

protected:
    void onEnable() override;
    void onFrame() override;

private:
    struct Point {
        Vec2 position;
        double born;
    };
    // Oldest first, from oldest_ on: points that aged out stay in front until they are half of
    // the list and are then dropped at once, so the list keeps its room and a trail allocates
    // nothing once it is as long as it gets.
    std::vector<Point> points_;
    std::size_t oldest_ = 0;
    std::vector<StripPoint> strip_;  // the frame's strip, kept to reuse its storage
    std::vector<ColoredVertex> vertices_;
};

}  // namespace engine

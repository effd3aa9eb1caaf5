#pragma once
// A polyline through a list of points, in world space or in the object's local space.
#include <vector>

#include "engine/render/drawable.h"
#include "engine/render/strip.h"
#include "engine/scene/settings.h"

namespace engine {

class LineRenderer : public Drawable {
public:
    static constexpr std::string_view kTypeName = "LineRenderer";
    std::vector<Vec3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;

    static void describe(Settings<LineRenderer>& s) {
        s.inherit<Drawable>()
            .field("positions", &LineRenderer::positions)
            .range(-100000, 100000)
            .field("startWidth", &LineRenderer::startWidth)
            .range(0, 1000)
            .field("endWidth", &LineRenderer::endWidth)
            .range(0, 1000)
            .field("startColor", &LineRenderer::startColor)
            .field("endColor", &LineRenderer::endColor)
            .field("useWorldSpace", &LineRenderer::useWorldSpace)
            .field("loop", &LineRenderer::loop);
    }

    void draw(DrawContext& context) override;

private:
    std::vector<StripPoint> strip_;  // the frame's strip, kept to reuse its storage
    std::vector<ColoredVertex> vertices_;
};

}  // namespace engine

#include "engine/render/strip.h"

namespace engine {
namespace {
Vec2 normalOf(Vec2 direction) {
    return Vec2{-direction.y, direction.x}.normalized();
}
}  // namespace

std::vector<ColoredVertex> buildStrip(const std::vector<StripPoint>& points) {
    std::vector<ColoredVertex> out;
    buildStrip(points, out);
    return out;
}

void buildStrip(const std::vector<StripPoint>& points, std::vector<ColoredVertex>& out) {
    out.clear();
    if (points.size() < 2) return;
    // Each point's normal averages its two segments, so joints do not crack open. Drawing is
    // on the main thread only, so one list of normals serves every strip.
    static std::vector<Vec2> normals;
    normals.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec2 before = i > 0 ? points[i].position - points[i - 1].position : Vec2{};
        Vec2 after = i + 1 < points.size() ? points[i + 1].position - points[i].position : Vec2{};
        Vec2 n = normalOf(before.normalized() + after.normalized());
        normals[i] =
            n.lengthSquared() > 0 ? n : normalOf(after.lengthSquared() > 0 ? after : before);
    }
    out.reserve((points.size() - 1) * 6);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const StripPoint &a = points[i], &b = points[i + 1];
        if ((b.position - a.position).lengthSquared() < 1e-8f) continue;
        Vec2 na = normals[i] * (a.width / 2), nb = normals[i + 1] * (b.width / 2);
        ColoredVertex a1{a.position + na, a.color}, a2{a.position - na, a.color};
        ColoredVertex b1{b.position + nb, b.color}, b2{b.position - nb, b.color};
        out.insert(out.end(), {a1, a2, b1, b1, a2, b2});
    }
}

}  // namespace engine

#pragma once
// Triangle strips for trails and lines: a path of points, each with its own width and colour,
// turned into triangles whose sides follow the path's normals.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace engine {

struct StripPoint {
    Vec2 position;  // pixels
    float width;    // pixels
    Color color;
};

// Two triangles per segment; segments of zero length are skipped.
std::vector<ColoredVertex> buildStrip(const std::vector<StripPoint>& points);
// The same into `out` (emptied first), for drawing every frame into storage that is kept.
void buildStrip(const std::vector<StripPoint>& points, std::vector<ColoredVertex>& out);

}  // namespace engine

/*
 * Splits a rectangle into two triangles, in the vertex order SdlCanvas's asRectangle recognises.
 */
#include "engine/render/canvas.h"

namespace engine {

void Canvas::fillRect(Vec2 min, Vec2 max, Color color) {
    ColoredVertex a{min, color}, b{{max.x, min.y}, color}, c{max, color}, d{{min.x, max.y}, color};
    drawTriangles({a, b, c, a, c, d});
}

}  // namespace engine

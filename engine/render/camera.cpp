#include "engine/render/camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/input/screen.h"

namespace engine {

Ref<Camera> Camera::main() {
    Engine& e = Engine::current();
    for (auto& object : e.findObjectsWithTag("MainCamera"))
        if (auto camera = object->findComponent<Camera>()) return camera;
    return e.findFirst<Camera>();
}

float Camera::pixelsPerUnit() const {
    float size = std::max(orthographicSize, 1e-6f);
    return float(screen().height()) / (2.0f * size);
}

Vec2 Camera::halfExtents() const {
    return {orthographicSize * screen().aspect(), orthographicSize};
}

Vec2 Camera::worldToScreenPoint(Vec3 world) const {
    Vec2 centre = placement().position().xy();
    Screen& s = screen();
    Vec2 offset = (world.xy() - centre) * pixelsPerUnit();
    return {float(s.width()) / 2.0f + offset.x, float(s.height()) / 2.0f + offset.y};
}

Vec3 Camera::screenToWorldPoint(Vec2 pixels) const {
    Vec2 centre = placement().position().xy();
    Screen& s = screen();
    Vec2 offset{pixels.x - float(s.width()) / 2.0f, pixels.y - float(s.height()) / 2.0f};
    Vec2 world = centre + offset / pixelsPerUnit();
    return {world.x, world.y, 0};
}

}  // namespace engine

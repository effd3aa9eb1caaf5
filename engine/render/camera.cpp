/*
 * Keeps a per-engine list of cameras, from which main() picks one, and converts between world
 * units and screen pixels. onCreate and onDestroy maintain that list. Both conversions share
 * pixelsPerUnit() and read position and screen size on each call.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/scene/creation_order.h"

namespace engine {

namespace {
// The engine's cameras from their onCreate to their onDestroy, in creation order.
struct Cameras {
    std::vector<Camera*> list;
};
bool comesBefore(const Camera* a, const Camera* b) {
    return creationOrder(*a) < creationOrder(*b);
}
}  // namespace

void Camera::onCreate() {
    auto& list = engine().service<Cameras>().list;
    // Sorted insertion keeps main() choosing by creation order, even if onCreate runs in another
    // order.
    list.insert(std::upper_bound(list.begin(), list.end(), this, comesBefore), this);
}

void Camera::onDestroy() {
    auto& list = engine().service<Cameras>().list;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Ref<Camera> Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Engine::current().service<Cameras>().list) {
        const SceneObject& o = c->object();
        if (!o.activeInHierarchy()) continue;
        if (o.hasTag("MainCamera")) return c;
        // Only a fallback: a later active camera may still carry the tag.
        if (!first) first = c;
    }
    return first;
}

float Camera::pixelsPerUnit() const {
    // The floor avoids dividing by zero; at size 5, a 720-pixel height gives 72 per unit.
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
    // Undoes worldToScreenPoint's shift to the screen's centre.
    Vec2 offset{pixels.x - float(s.width()) / 2.0f, pixels.y - float(s.height()) / 2.0f};
    Vec2 world = centre + offset / pixelsPerUnit();
    return {world.x, world.y, 0};
}

}  // namespace engine

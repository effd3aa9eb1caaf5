/*
 * Ties a drawable to the renderer: enabling lists it, disabling takes it off, and the key made
 * here decides its place among the others.
 */
#include "engine/render/drawable.h"

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

void Drawable::describe(Settings<Drawable>& s) {
    // Scene files name the layer ("UI", "Game", ...) under "sortingLayerName".
    s.field("sortingLayerName", &Drawable::sortingLayer)
        .field("sortingOrder", &Drawable::sortingOrder);
}

DrawOrderKey drawOrderKey(const Drawable& d) {
    return {d.sortingLayer, d.sortingOrder, creationOrder(d)};
}

// Without a camera every world point gives the same default Vec2, so world positions mean nothing
// then.
Vec2 DrawContext::toPixels(Vec3 world) const {
    return camera ? camera->worldToScreenPoint(world) : Vec2{};
}

void Drawable::onEnable() {
    engine().system<Renderer>().add(*this);
}
void Drawable::onDisable() {
    engine().system<Renderer>().remove(*this);
}

}  // namespace engine

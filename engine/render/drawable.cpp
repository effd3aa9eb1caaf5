#include "engine/render/drawable.h"

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

SortingLayer sortingLayerOf(std::string_view name) {
    if (name == "Background") return SortingLayer::Background;
    if (name == "Game") return SortingLayer::Game;
    if (name == "UI") return SortingLayer::UI;
    return SortingLayer::Default;
}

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

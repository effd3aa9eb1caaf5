#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/drawable.h"

namespace engine {
void Renderer::add(Drawable& d) {
    for (auto& r : drawables_)
        if (r.get() == &d) return;
    drawables_.emplace_back(&d);
}

void Renderer::remove(Drawable& d) {
    std::erase_if(drawables_, [&](const Ref<Drawable>& r) { return !r || r.get() == &d; });
}

int Renderer::addOverlay(Overlay overlay) {
    overlays_.emplace_back(nextOverlay_, std::move(overlay));
    return nextOverlay_++;
}

void Renderer::removeOverlay(int id) {
    std::erase_if(overlays_, [id](const auto& entry) { return entry.first == id; });
}

void Renderer::draw(Engine&) {
    if (canvas_) drawTo(*canvas_);
}

void Renderer::drawTo(Canvas& canvas) {
    Ref<Camera> camera = Camera::main();
    canvas.clear(camera ? camera->backgroundColor : Color::black());
    // A snapshot sorted by layer, order in layer, creation order: drawing may not change the
    // list under the walk. Without a camera, only what is laid out on the screen is drawn.
    std::vector<Drawable*> order;
    order.reserve(drawables_.size());
    std::erase_if(drawables_, [](const Ref<Drawable>& r) { return !r; });
    for (auto& r : drawables_)
        if (r->isActiveAndEnabled() && (camera || !r->needsCamera())) order.push_back(r.get());
    std::sort(order.begin(), order.end(), [](const Drawable* a, const Drawable* b) {
        return drawOrderKey(*a) < drawOrderKey(*b);
    });
    DrawContext context{canvas, camera.get(), camera ? camera->pixelsPerUnit() : 0};
    for (Drawable* d : order) d->draw(context);
    auto overlays = overlays_;
    for (auto& [id, overlay] : overlays) overlay(canvas);
}

}  // namespace engine

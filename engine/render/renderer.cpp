#include "engine/render/renderer.h"

#include <algorithm>
#include <tuple>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/drawable.h"

namespace engine {
namespace {
// Creation order: the object's id, then the component's place on its object.
std::size_t componentIndex(const Drawable& d) {
    const auto& list = d.object().components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &d) return i;
    return list.size();
}
}  // namespace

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
    auto key = [](const Drawable* d) {
        return std::make_tuple(int(d->sortingLayer()), d->sortingOrder, d->object().instanceId(),
                               componentIndex(*d));
    };
    std::sort(order.begin(), order.end(),
              [&](const Drawable* a, const Drawable* b) { return key(a) < key(b); });
    DrawContext context{canvas, camera.get(), camera ? camera->pixelsPerUnit() : 0};
    for (Drawable* d : order) d->draw(context);
    auto overlays = overlays_;
    for (auto& [id, overlay] : overlays) overlay(canvas);
}

}  // namespace engine

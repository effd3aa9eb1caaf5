#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/drawable.h"

namespace engine {
void Renderer::add(Drawable& d) {
    if (d.rendererSlot_ != Drawable::kNotListed) return;
    d.rendererSlot_ = drawables_.size();
    drawables_.push_back(&d);
}

void Renderer::remove(Drawable& d) {
    std::size_t slot = d.rendererSlot_;
    if (slot == Drawable::kNotListed) return;
    Drawable* last = drawables_.back();
    drawables_[slot] = last;
    last->rendererSlot_ = slot;
    drawables_.pop_back();
    d.rendererSlot_ = Drawable::kNotListed;
}

int Renderer::addOverlay(Overlay overlay) {
    overlays_.emplace_back(nextOverlay_, std::make_shared<const Overlay>(std::move(overlay)));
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
    // A snapshot sorted by layer, order in layer, creation order (each key made once): drawing
    // may not change the list under the walk. Without a camera, only what is laid out on the
    // screen is drawn.
    order_.clear();
    for (Drawable* d : drawables_)
        if (camera || !d->needsCamera()) order_.push_back({drawOrderKey(*d), d});
    std::sort(order_.begin(), order_.end(),
              [](const Sorted& a, const Sorted& b) { return a.key < b.key; });
    DrawContext context{canvas, camera.get(), camera ? camera->pixelsPerUnit() : 0};
    for (const Sorted& s : order_) s.drawable->draw(context);
    overlaysDrawn_ = overlays_;
    for (auto& [id, overlay] : overlaysDrawn_) (*overlay)(canvas);
    overlaysDrawn_.clear();
}

}  // namespace engine

#include "engine/render/renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/drawable.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_objects.h"

namespace engine {
namespace {

// Draws nothing: folds every call's arguments into a running hash, so that a frame drawing what
// the last one drew is known before anything is drawn.
class SignatureCanvas final : public Canvas {
public:
    explicit SignatureCanvas(const Canvas& target)
        : target_(target), width_(target.width()), height_(target.height()) {
        word(std::uint64_t(std::uint32_t(width_)) << 32 | std::uint32_t(height_));
    }
    std::uint64_t value() const { return hash_; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    void clear(Color color) override {
        word(1);
        mix(color);
    }
    void drawSprite(const Sprite& sprite, Vec2 centre, Vec2 size, float rotationDeg,
                    Color tint) override {
        // A sprite wholly off the screen draws nothing: one running out of sight must not keep
        // the frames coming.
        const float reach = 0.5f * std::hypot(size.x, size.y);
        if (centre.x + reach < 0 || centre.y + reach < 0 || centre.x - reach > float(width_) ||
            centre.y - reach > float(height_))
            return;
        word(2);
        word(std::uint64_t(reinterpret_cast<std::uintptr_t>(sprite.data())));
        mix(centre);
        mix(size);
        mix(rotationDeg);
        mix(tint);
    }
    void drawTriangles(const std::vector<ColoredVertex>& vertices) override {
        word(3);
        word(vertices.size());
        for (const ColoredVertex& v : vertices) {
            mix(v.position);
            mix(v.color);
        }
    }
    void drawText(std::string_view utf8, FontStyle style, float pixelSize, Vec2 topLeft,
                  Color color) override {
        word(4);
        word(utf8.size());
        for (std::size_t i = 0; i < utf8.size(); i += 8) {
            std::uint64_t bytes = 0;
            std::memcpy(&bytes, utf8.data() + i, std::min<std::size_t>(8, utf8.size() - i));
            word(bytes);
        }
        word(std::uint64_t(style));
        mix(pixelSize);
        mix(topLeft);
        mix(color);
    }
    Color readPixel(int x, int y) const override { return target_.readPixel(x, y); }
    // The scene's drawing scale is part of what the frame shows.
    bool beginScene(float scale, float rasterScale, Color background) override {
        word(5);
        mix(Vec2{scale, rasterScale});
        mix(background);
        return true;
    }

private:
    void word(std::uint64_t v) {
        // splitmix64's finaliser over each word: one flipped bit anywhere changes the whole hash.
        std::uint64_t x = (hash_ ^ v) + 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        hash_ = x ^ (x >> 31);
    }
    void mix(float v) { word(std::uint64_t(std::bit_cast<std::uint32_t>(v))); }
    void mix(Vec2 v) {
        word(std::uint64_t(std::bit_cast<std::uint32_t>(v.x)) << 32 |
             std::bit_cast<std::uint32_t>(v.y));
    }
    void mix(Color c) {
        mix(Vec2{c.r, c.g});
        mix(Vec2{c.b, c.a});
    }

    const Canvas& target_;
    int width_, height_;
    std::uint64_t hash_ = 0;
};

}  // namespace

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

namespace {

// A frame's share of preparing the scene's pictures: a little of every frame while a world
// loads, rather than a long frame when each thing first shows.
constexpr double kPrepareSeconds = 0.004;

}  // namespace

void Renderer::draw(Engine&) {
    drewLast_ = false;
    if (!canvas_) return;
    Ref<Camera> camera = Camera::main();
    sortDrawables(camera.get());
    resolution_.setScreenHeight(canvas_->height());
    const float scale = resolution_.scale(), rasterScale = resolution_.rasterScale();
    SignatureCanvas signature(*canvas_);
    paint(signature, camera.get(), scale, rasterScale);
    const bool forced = redraw_.exchange(false);
    if (forced || signature.value() != shown_) {
        paint(*canvas_, camera.get(), scale, rasterScale);
        shown_ = signature.value();
        drewLast_ = true;
        ++framesDrawn_;
    }
    // Not before the first frame is on the screen: a start shows it first.
    if (preparing_ && framesDrawn_ > 1) prepare(camera.get(), kPrepareSeconds);
}

void Renderer::drawTo(Canvas& canvas) {
    Ref<Camera> camera = Camera::main();
    sortDrawables(camera.get());
    paint(canvas, camera.get(), 1.0f, 1.0f);
    // What the attached canvas shows is no longer known if this was it.
    if (&canvas == canvas_) redraw_ = true;
}

bool Renderer::prepareScene(double seconds) {
    return prepare(Camera::main().get(), seconds);
}

bool Renderer::prepare(const Camera* camera, double seconds) {
    if (!canvas_ || !camera) return false;
    const float perUnit = camera->pixelsPerUnit();
    const float rasterScale = resolution_.rasterScale();
    Scene* scene = &engine_.objects().currentScene();
    // What the list was made for; a new scene or screen makes it anew (not a camera's zoom,
    // which some scenes move every frame).
    std::uint64_t key = std::uint64_t(reinterpret_cast<std::uintptr_t>(scene));
    for (std::uint64_t v : {std::uint64_t(canvas_->width()), std::uint64_t(canvas_->height()),
                            std::uint64_t(std::bit_cast<std::uint32_t>(rasterScale))})
        key = (key ^ v) * 1099511628211ull;
    if (key != preparedFor_) {
        preparedFor_ = key;
        toPrepare_.clear();
        prepared_ = 0;
        for (const auto& object : engine_.objects().all()) {
            if (object->isDestroyed()) continue;
            object->forEachComponent<SpriteRenderer>([&](SpriteRenderer& r) {
                if (r.sprite && r.needsCamera())
                    toPrepare_.emplace_back(r.sprite, r.worldSize() * perUnit);
            });
        }
    }
    if (prepared_ >= toPrepare_.size()) return true;
    const auto start = std::chrono::steady_clock::now();
    while (prepared_ < toPrepare_.size()) {
        const auto& [sprite, size] = toPrepare_[prepared_++];
        canvas_->prepareSprite(sprite, size, rasterScale);
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
            seconds)
            break;
    }
    return prepared_ >= toPrepare_.size();
}

void Renderer::sortDrawables(const Camera* camera) {
    // A snapshot sorted by layer, order in layer, creation order (each key made once): drawing
    // may not change the list under the walk. Without a camera, only what is laid out on the
    // screen is drawn.
    order_.clear();
    for (Drawable* d : drawables_)
        if (camera || !d->needsCamera()) order_.push_back({drawOrderKey(*d), d});
    std::sort(order_.begin(), order_.end(),
              [](const Sorted& a, const Sorted& b) { return a.key < b.key; });
}

// The scene below the interface may be drawn coarser than the canvas (see DrawingResolution);
// the interface is drawn over it at the canvas's own resolution.
void Renderer::paint(Canvas& canvas, const Camera* camera, float scale, float rasterScale) {
    const Color background = camera ? camera->backgroundColor : Color::black();
    bool scene =
        (scale < 1.0f || rasterScale < 1.0f) && canvas.beginScene(scale, rasterScale, background);
    if (!scene) canvas.clear(background);
    DrawContext context{canvas, camera, camera ? camera->pixelsPerUnit() : 0};
    for (const Sorted& s : order_) {
        if (scene && s.key.layer == SortingLayer::UI) {
            canvas.endScene();
            scene = false;
        }
        s.drawable->draw(context);
    }
    if (scene) canvas.endScene();
    overlaysDrawn_ = overlays_;
    for (auto& [id, overlay] : overlaysDrawn_) (*overlay)(canvas);
    overlaysDrawn_.clear();
}

}  // namespace engine

// 100 sprites of the game's sizes (40 to 120 px, every third one turned) drawn onto an
// offscreen software canvas: through the engine's Renderer and SpriteRenderer, and by a bare
// SDL loop copying the same textures to the same rectangles.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/probes/probe.h"
#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "game/game.h"

namespace probe {
namespace {

// Draws one fixed layout in two ways. placed() works out each sprite's picture, centre, width and
// turn, and both constructors start from it. SpritesEngine turns these into scene objects seen by
// a camera and lets the Renderer draw them on an offscreen canvas. SpritesSdl works out all its
// textures and rectangles beforehand, so its frame() is just a clear and a run of copies. Each
// summary() gives the brightness of the middle pixel, and saves the picture when PROBE_PNG is set,
// to compare the two.
constexpr int kWidth = 600;
constexpr int kHeight = 1000;  // 100 px per unit with the camera's 5 units up and down
constexpr int kSprites = 100;
constexpr std::array kPaths{"Enemy/enemy1_",   "Enemy/enemy2_", "Enemy/enemy330_",
                            "Enemy/enemy4",    "Enemy/enemy3_", "Items/coin",
                            "Items/shield",    "Enemy/spike",   "Enemy/ring_projectile",
                            "Characters/skin0"};

// Where sprite i goes: its path, centre in pixels (y up), width in pixels and turn.
struct Placed {
    const char* path;
    float x, y;
    float widthPx;
    float rotationDeg;
};
// Depends on i alone, so both sides get the same layout. Sprite 13 takes path 3, centre (215,
// 145), width 40 + 481 % 81 = 116 and no turn; sprite 12 is turned by 348 degrees.
Placed placed(int i) {
    Placed p;
    p.path = kPaths[std::size_t(i) % kPaths.size()];
    p.x = kWidth / 2.0f + (-2.5f + float(i % 10) * 0.55f) * 100;
    p.y = kHeight / 2.0f + (-4.5f + float(i / 10) * 0.95f) * 100;
    p.widthPx = float(40 + (i * 37) % 81);
    p.rotationDeg = i % 3 == 0 ? float((i * 29) % 360) : 0.0f;
    return p;
}

// Both constructors call this before their first loadSprite, which looks pictures up by these
// folders.
void useGameResources() {
    engine::resources::setFolders({game::resourcesFolder()});
}

class SpritesEngine : public Workload {
public:
    SpritesEngine() {
        useGameResources();
        engine_.service<engine::Screen>().setSize(kWidth, kHeight);
        canvas_ = engine::makeOffscreenCanvas(kWidth, kHeight);
        auto& camera = engine_.createObject("Main Camera");
        camera.setTag("MainCamera");
        camera.addComponent<engine::Camera>().orthographicSize = 5;
        for (int i = 0; i < kSprites; ++i) {
            Placed p = placed(i);
            auto& o = engine_.createObject("sprite");
            auto& s = o.addComponent<engine::SpriteRenderer>();
            s.sprite = engine::resources::loadSprite(p.path);
            // Wanted width over natural width in pixels. It is used for both axes, which keeps the
            // picture's proportions, and it needs the sprite loaded first.
            float scale = p.widthPx / (s.sprite.size().x * engine::kPixelsPerUnit);
            o.placement().setLocalScale({scale, scale, 1});
            // Pixels to world units, with the origin in the middle: (215, 145) becomes (-0.85,
            // -3.55).
            o.placement().setPosition(
                {(p.x - kWidth / 2.0f) / 100, (p.y - kHeight / 2.0f) / 100, 0});
            o.placement().setRotation(p.rotationDeg);
        }
        engine_.system<engine::Renderer>().attach(canvas_.get());
    }
    // canvas_ is declared after engine_ and so destroyed before it; detaching first keeps the
    // renderer from holding a dead canvas.
    ~SpritesEngine() override { engine_.system<engine::Renderer>().attach(nullptr); }
    void frame() override {
        // The sprites stand still: without this the renderer would skip every frame after the
        // first, and the cost measured is that of a frame that is drawn.
        engine_.system<engine::Renderer>().redrawNext();
        engine_.frame(engine::Clock::kHeadlessStep);
    }
    std::string summary() const override {
        if (const char* f = std::getenv("PROBE_PNG")) engine::savePng(*canvas_, f);
        engine::Color c = canvas_->readPixel(kWidth / 2, kHeight / 2);
        return "\"centre\": " + std::to_string(c.r + c.g + c.b);
    }

private:
    engine::Engine engine_;
    std::unique_ptr<engine::Canvas> canvas_;
};

// The canvas's size steps for rasterised pictures, so both sides copy the same textures.
int bucket(float pixels) {
    // Rounds up to at least 1, so a size of zero still gives a usable texture size.
    int p = std::max(1, int(std::ceil(std::abs(pixels))));
    // Finer steps for small pictures: 41 becomes 48, 116 becomes 128 and 300 becomes 384.
    int step = p <= 64 ? 8 : p <= 256 ? 32 : 128;
    return std::min(((p + step - 1) / step) * step, 4096);
}

class SpritesSdl : public Workload {
public:
    SpritesSdl() {
        useGameResources();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < kSprites; ++i) {
            Placed p = placed(i);
            engine::Sprite sprite = engine::resources::loadSprite(p.path);
            // The same float steps as the engine's world units and camera, to the same pixels.
            float scale = p.widthPx / (sprite.size().x * engine::kPixelsPerUnit);
            float w = sprite.size().x * scale * 100;
            float h = sprite.size().y * scale * 100;
            float x = kWidth / 2.0f + (p.x - kWidth / 2.0f) / 100 * 100;
            float y = kHeight / 2.0f + (p.y - kHeight / 2.0f) / 100 * 100;
            // Sprites with the same picture and the same stepped size share one texture.
            auto key = std::make_tuple(std::string(p.path), bucket(w), bucket(h));
            // A new key starts as null, and the reference lets the code below store the texture
            // straight into the map.
            SDL_Texture*& texture = textures_[key];
            if (!texture) {
                SDL_RWops* file = SDL_RWFromFile(sprite.data()->file.string().c_str(), "rb");
                SDL_Surface* picture =
                    IMG_LoadSizedSVG_RW(file, std::get<1>(key), std::get<2>(key));
                // The loader leaves the stream open, so it is closed here.
                SDL_RWclose(file);
                texture = SDL_CreateTextureFromSurface(renderer_, picture);
                // The texture has its own copy of the pixels.
                SDL_FreeSurface(picture);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                // Stepped sizes differ from the drawn ones: a 116 px wide sprite is copied from a
                // 128 px texture, so the copy is filtered.
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            }
            // SDL wants the top left corner with y down, and turns clockwise, hence the flipped y
            // and the negated angle. A centre at y 145 with a height of 100 gives a top of 1000 -
            // 145 - 50 = 805.
            draws_.push_back(
                {texture, {x - w / 2, float(kHeight) - y - h / 2, w, h}, -double(p.rotationDeg)});
        }
    }
    ~SpritesSdl() override {
        // Textures go before their renderer, and the surface last, since the renderer draws into
        // it.
        for (auto& [key, texture] : textures_) SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void frame() override {
        SDL_SetRenderDrawColor(renderer_, 26, 26, 31, 255);
        SDL_RenderClear(renderer_);
        // Later sprites cover earlier ones, and each turns about the middle of its target.
        for (const Draw& d : draws_)
            SDL_RenderCopyExF(renderer_, d.texture, nullptr, &d.target, d.angle, nullptr,
                              SDL_FLIP_NONE);
    }
    std::string summary() const override {
        if (const char* f = std::getenv("PROBE_PNG")) IMG_SavePNG(surface_, f);
        // y counts from the bottom here: 500 up is row 499 from the top.
        SDL_Rect r{kWidth / 2, kHeight - 1 - kHeight / 2, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        // RGBA32 fixes the byte order as red, green, blue, alpha on any machine, so the first
        // three bytes are the colour.
        auto* b = reinterpret_cast<const Uint8*>(&pixel);
        // Divided by 255 to bring the sum to a scale of 0 to 3.
        return "\"centre\": " + std::to_string(float(b[0] + b[1] + b[2]) / 255.0f);
    }

private:
    struct Draw {
        // Borrowed from textures_, and shared by several draws when their keys match.
        SDL_Texture* texture;
        SDL_FRect target;
        double angle;
    };
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures_;
    std::vector<Draw> draws_;
};

}  // namespace

std::unique_ptr<Workload> makeSpritesEngine() {
    return std::make_unique<SpritesEngine>();
}
std::unique_ptr<Workload> makeSpritesSdl() {
    return std::make_unique<SpritesSdl>();
}

}  // namespace probe

#include "engine/render/canvas_sdl.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/fonts_sdl.h"
#include "engine/render/raster_cache_sdl.h"
#include "engine/render/window_fit.h"

namespace engine {
namespace {

Uint8 byte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

int exactPixels(float pixels, int limit) {
    return std::clamp(int(std::ceil(std::min(std::abs(pixels), 1e9f) - 1e-3f)), 1, limit);
}

// Sizes are rounded up to a step so that a growing sprite is not rasterised every frame.
int bucket(float pixels, int limit) {
    int p = std::max(1, int(std::ceil(std::min(std::abs(pixels), 1e9f))));
    int step = p <= 64 ? 8 : p <= 256 ? 32 : 128;
    return std::min(((p + step - 1) / step) * step, limit);
}

constexpr std::uint64_t kUnusedFrames = 300;  // cached pictures unused this long are dropped

// Pictures at least this big go to their texture from the raster cache in bands, rather than
// as a whole surface beside the texture: a screen-high background would otherwise hold twice
// its size for a moment.
constexpr std::size_t kStreamedBytes = 1 << 20;

}  // namespace

void SdlCanvas::TextureDeleter::operator()(SDL_Texture* t) const {
    SDL_DestroyTexture(t);
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, SDL_Surface* ownedSurface)
    : renderer_(renderer), surface_(ownedSurface) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlCanvas::~SdlCanvas() {
    sprites_.clear();
    texts_.clear();
    sceneTarget_.reset();
    if (surface_) {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
}

// A letterboxed window draws in its play area's size (the renderer's logical size); SDL
// scales it and centres it between the bars. A scene drawn below the canvas's resolution keeps
// the play area's coordinates (its target's size is SDL's logical size meanwhile).
int SdlCanvas::width() const {
    if (inScene_) return playW_;
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    if (w <= 0) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlCanvas::height() const {
    if (inScene_) return playH_;
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    if (h <= 0) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// In raster pixels: a scene rasterised below the canvas's resolution has a bound as much
// lower.
int SdlCanvas::rasterLimit() const {
    const float side = float(kRasterScreens * std::max(width(), height())) * rasterScale_;
    return std::clamp(int(side), 1, kMaxRasterSide);
}

std::size_t SdlCanvas::bytesOf(SDL_Texture* texture) {
    int w = 0, h = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return 0;
    return std::size_t(w) * std::size_t(h) * 4;
}

void SdlCanvas::forgetTextures() {
    sprites_.clear();
    texts_.clear();
    lastSizes_.clear();
    sceneTarget_.reset();
    pictureBytes_ = 0;
    spritesSeen_ = 0;
}

void SdlCanvas::dropSceneTarget() {
    pictureBytes_ -= bytesOf(sceneTarget_.get());
    sceneTarget_.reset();
}

void SdlCanvas::trim() {
    auto stale = [this](const auto& entry) {
        const Cached& cached = entry.second;
        if (frame_ - cached.lastUsed <= kUnusedFrames) return false;
        pictureBytes_ -= bytesOf(cached.texture.get());
        if (cached.texture && cached.sprite && cached.sprite.data()->file.extension() == ".svg")
            raster_cache::released(*cached.sprite.data(), cached.width, cached.height);
        return true;
    };
    std::erase_if(sprites_, stale);
    std::erase_if(texts_, stale);
    if (sceneTarget_ && !inScene_ && frame_ - sceneUsed_ > kUnusedFrames) dropSceneTarget();
}

// Clearing covers the whole target, bars included: letterboxed, the bars get their own
// colour and the camera's colour fills the play area only.
void SdlCanvas::nextFrame() {
    if (++frame_ % 60 == 0) trim();
}

void SdlCanvas::clear(Color color) {
    nextFrame();
    int playW = 0, playH = 0;
    SDL_RenderGetLogicalSize(renderer_, &playW, &playH);
    const Color whole = playW > 0 ? kLetterboxBarColor : color;
    SDL_SetRenderDrawColor(renderer_, byte(whole.r), byte(whole.g), byte(whole.b), byte(whole.a));
    SDL_RenderClear(renderer_);
    if (playW <= 0) return;
    const SDL_Rect play{0, 0, playW, playH};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);  // replaced, as a clear is
    SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    SDL_RenderFillRect(renderer_, &play);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* SdlCanvas::spriteTexture(const Sprite& sprite, int width, int height) {
    auto key = std::make_tuple(static_cast<const void*>(sprite.data()), width, height);
    if (auto it = sprites_.find(key); it != sprites_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture.get();
    }
    const SpriteData& data = *sprite.data();
    const bool svg = data.file.extension() == ".svg";
    const bool big = std::size_t(width) * std::size_t(height) * 4 >= kStreamedBytes;
    Texture texture;
    if (svg && big) texture = streamedTexture(data, width, height);
    SDL_Surface* picture = nullptr;
    if (texture) {
        // streamed from the raster cache
    } else if (svg) {
        picture = raster_cache::load(data, width, height);
        // Just rasterised and kept: the surface goes, and the entry comes back in bands. A
        // picture that kept its drawing's proportions (smaller than asked on one side) is not
        // streamed: it is used as it is.
        if (picture && big && picture->w == width && picture->h == height) {
            SDL_FreeSurface(picture);
            picture = nullptr;
            texture = streamedTexture(data, width, height);
            if (!texture) picture = raster_cache::load(data, width, height);
        }
    } else if (SDL_RWops* file = SDL_RWFromFile(data.file.string().c_str(), "rb")) {
        picture = IMG_Load_RW(file, 0);
        SDL_RWclose(file);
    }
    if (picture) {
        texture.reset(SDL_CreateTextureFromSurface(renderer_, picture));
        SDL_FreeSurface(picture);
    }
    if (!texture) {
        // Logged once per sprite and size: the empty entry stops a retry every frame.
        log::error(str("Cannot draw sprite \"", data.path, "\": ", IMG_GetError()));
    } else {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    }
    SDL_Texture* raw = texture.get();
    pictureBytes_ += bytesOf(raw);
    sprites_[key] = Cached{std::move(texture), frame_, width, height, sprite};
    return raw;
}

SdlCanvas::Texture SdlCanvas::streamedTexture(const SpriteData& data, int width, int height) {
    if (!takesRgba_) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        bool found = false;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            found = found || info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32;
        takesRgba_ = found ? 1 : -1;
    }
    if (takesRgba_ < 0) return {};
    // The format SDL_CreateTextureFromSurface picks for an RGBA surface when the renderer takes
    // it, so the pixels drawn are the same either way.
    Texture texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      width, height));
    if (!texture) return {};
    bool ok = raster_cache::stream(
        data, width, height, [&](const void* pixels, int firstRow, int rows, int pitch) {
            SDL_Rect band{0, firstRow, width, rows};
            return SDL_UpdateTexture(texture.get(), &band, pixels, pitch) == 0;
        });
    if (!ok) return {};
    return texture;
}

void SdlCanvas::drawSprite(const Sprite& sprite, Vec2 centre, Vec2 size, float rotationDeg,
                           Color tint) {
    if (!sprite || size.x == 0 || size.y == 0) return;
    // A sprite wholly off the screen shows nothing, so it is not rasterised either: a camera
    // zoomed far in would otherwise make every sprite of the scene at its largest size.
    const float reach = 0.5f * std::hypot(size.x, size.y);
    if (!(centre.x + reach >= 0 && centre.y + reach >= 0 && centre.x - reach <= float(width()) &&
          centre.y - reach <= float(height())))
        return;
    // A sprite drawn at the same size as the last time gets a picture of exactly that size, which
    // is copied without scaling (a plain blit in software); one whose size keeps changing (a scale
    // effect) draws from the rounded-up picture instead of being rasterised every frame. A big
    // one seen for the first time is taken as steady, as backdrops are: a rounded-up picture
    // first would be rasterised again at its exact size in the next frame, the costliest
    // rasterising of a start made twice. Small ones keep the rounded-up first picture, which
    // serves a scale effect from its first frame.
    const int limit = rasterLimit();
    const Vec2 raster{size.x * rasterScale_, size.y * rasterScale_};
    const int w0 = exactPixels(raster.x, limit), h0 = exactPixels(raster.y, limit);
    LastSize& last = lastSizes_[sprite.data()];
    const bool big = std::size_t(w0) * std::size_t(h0) * 4 >= kStreamedBytes;
    const bool steady = (last.width == w0 && last.height == h0) || (!last.drawn && big);
    if (!last.drawn) ++spritesSeen_;
    last = {w0, h0, true};
    SDL_Texture* texture =
        steady ? spriteTexture(sprite, w0, h0)
               : spriteTexture(sprite, bucket(raster.x, limit), bucket(raster.y, limit));
    if (!texture) return;
    SDL_SetTextureColorMod(texture, byte(tint.r), byte(tint.g), byte(tint.b));
    SDL_SetTextureAlphaMod(texture, byte(tint.a));
    float w = std::abs(size.x), h = std::abs(size.y);
    SDL_FRect target{centre.x - w / 2, float(height()) - centre.y - h / 2, w, h};
    int flip = (size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (size.y < 0 ? SDL_FLIP_VERTICAL : 0);
    // Drawn past the raster bound, a copy makes SDL's software renderer hold scratch surfaces
    // of the whole drawn size, seen or not (gigabytes for a camera zoomed far in): only the
    // part of the picture that reaches the screen is copied.
    if (std::abs(raster.x) > float(limit) || std::abs(raster.y) > float(limit)) {
        drawVisiblePart(texture, centre, {w, h}, rotationDeg, size.x < 0, size.y < 0);
        return;
    }
    // SDL's software renderer turns every "Ex" copy through scratch surfaces, even unturned
    // ones; a plain copy is a blit.
    if (rotationDeg == 0 && flip == 0) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &target);
        return;
    }
    // SDL turns clockwise on a y-down target; ours is counter-clockwise with y up.
    SDL_RenderCopyExF(renderer_, texture, nullptr, &target, -double(rotationDeg), nullptr,
                      SDL_RendererFlip(flip));
}

// The same picture drawSprite would take for a sprite drawn at this size twice running.
void SdlCanvas::prepareSprite(const Sprite& sprite, Vec2 size, float rasterScale) {
    if (!sprite || size.x == 0 || size.y == 0 || inScene_) return;
    rasterScale_ = rasterScale;
    const int limit = rasterLimit();
    rasterScale_ = 1.0f;
    const int w0 = exactPixels(size.x * rasterScale, limit);
    const int h0 = exactPixels(size.y * rasterScale, limit);
    LastSize& last = lastSizes_[sprite.data()];
    if (!last.drawn) last = {w0, h0, false};
    spriteTexture(sprite, w0, h0);
}

bool SdlCanvas::beginScene(float scale, float rasterScale, Color background) {
    if (inScene_) return false;
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return false;
    const int tw = std::clamp(int(std::ceil(float(w) * scale - 1e-3f)), 1, w);
    const int th = std::clamp(int(std::ceil(float(h) * scale - 1e-3f)), 1, h);
    int have = 0, haveH = 0;
    if (sceneTarget_) SDL_QueryTexture(sceneTarget_.get(), nullptr, nullptr, &have, &haveH);
    if (!sceneTarget_ || have != tw || haveH != th) {
        dropSceneTarget();
        sceneTarget_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, tw, th));
        if (!sceneTarget_) {
            if (!sceneRefused_)
                log::info(str("The scene is drawn at the screen's resolution: no ", tw, "x", th,
                              " target (", SDL_GetError(), ")"));
            sceneRefused_ = true;
            return false;
        }
        pictureBytes_ += bytesOf(sceneTarget_.get());
        // Replaced, not blended, over the play area; smoothed as it is stretched.
        SDL_SetTextureBlendMode(sceneTarget_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(sceneTarget_.get(), SDL_ScaleModeLinear);
    }
    // The scene's picture covers the play area; only a letterboxed window's bars need clearing,
    // each full-screen pass being dear at a phone's resolution.
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
    if (logicalW > 0) {
        const Color& bars = kLetterboxBarColor;
        SDL_SetRenderDrawColor(renderer_, byte(bars.r), byte(bars.g), byte(bars.b), byte(bars.a));
        SDL_RenderClear(renderer_);
    }
    if (SDL_SetRenderTarget(renderer_, sceneTarget_.get()) != 0) return false;
    nextFrame();
    playW_ = w;
    playH_ = h;
    inScene_ = true;
    rasterScale_ = rasterScale;
    sceneUsed_ = frame_;
    SDL_RenderSetScale(renderer_, float(tw) / float(w), float(th) / float(h));
    SDL_SetRenderDrawColor(renderer_, byte(background.r), byte(background.g), byte(background.b),
                           byte(background.a));
    SDL_RenderClear(renderer_);
    return true;
}

void SdlCanvas::endScene() {
    if (!inScene_) return;
    inScene_ = false;
    rasterScale_ = 1.0f;
    // Back on the window, SDL restores its logical size and scale.
    SDL_SetRenderTarget(renderer_, nullptr);
    const SDL_FRect play{0, 0, float(playW_), float(playH_)};
    SDL_RenderCopyF(renderer_, sceneTarget_.get(), nullptr, &play);
}

void SdlCanvas::drawVisiblePart(SDL_Texture* texture, Vec2 centre, Vec2 size, float rotationDeg,
                                bool mirrorX, bool mirrorY) {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
    const float turn = rotationDeg * 3.14159265358979f / 180.0f;
    const float c = std::cos(turn), sn = std::sin(turn);
    const float W = float(width()), H = float(height());
    // The screen's corners in the sprite's own frame (y up, unturned, centred): the part of
    // the sprite inside their bounding box is all that can show.
    float lx0 = size.x / 2, lx1 = -size.x / 2, ly0 = size.y / 2, ly1 = -size.y / 2;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{W, 0}, Vec2{W, H}, Vec2{0, H}}) {
        const float dx = corner.x - centre.x, dy = corner.y - centre.y;
        const float lx = dx * c + dy * sn, ly = -dx * sn + dy * c;
        lx0 = std::min(lx0, lx), lx1 = std::max(lx1, lx);
        ly0 = std::min(ly0, ly), ly1 = std::max(ly1, ly);
    }
    lx0 = std::max(lx0, -size.x / 2), lx1 = std::min(lx1, size.x / 2);
    ly0 = std::max(ly0, -size.y / 2), ly1 = std::min(ly1, size.y / 2);
    if (!(lx0 < lx1 && ly0 < ly1)) return;
    // Widened to whole texels, counted left to right and top to bottom as drawn.
    const float perX = float(tw) / size.x, perY = float(th) / size.y;
    const int col0 = std::clamp(int(std::floor((lx0 + size.x / 2) * perX)), 0, tw);
    const int col1 = std::clamp(int(std::ceil((lx1 + size.x / 2) * perX)), 0, tw);
    const int row0 = std::clamp(int(std::floor((size.y / 2 - ly1) * perY)), 0, th);
    const int row1 = std::clamp(int(std::ceil((size.y / 2 - ly0) * perY)), 0, th);
    if (col1 <= col0 || row1 <= row0) return;
    SDL_Rect source{mirrorX ? tw - col1 : col0, mirrorY ? th - row1 : row0, col1 - col0,
                    row1 - row0};
    // Where those texels land: their centre in the sprite's frame, turned onto the screen.
    const float left = float(col0) / perX - size.x / 2, right = float(col1) / perX - size.x / 2;
    const float top = size.y / 2 - float(row0) / perY, bottom = size.y / 2 - float(row1) / perY;
    const float mx = (left + right) / 2, my = (top + bottom) / 2;
    const float sx = centre.x + mx * c - my * sn, sy = centre.y + mx * sn + my * c;
    const float pw = right - left, ph = top - bottom;
    SDL_FRect target{sx - pw / 2, H - sy - ph / 2, pw, ph};
    const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
    if (rotationDeg == 0 && flip == 0) {
        SDL_RenderCopyF(renderer_, texture, &source, &target);
        return;
    }
    SDL_RenderCopyExF(renderer_, texture, &source, &target, -double(rotationDeg), nullptr,
                      SDL_RendererFlip(flip));
}

namespace {

// Two triangles of one colour that make an axis-aligned rectangle (a, b, c, a, c, d), as filled
// panels are drawn: SDL fills those far faster than it rasterises triangles in software.
std::optional<SDL_Rect> asRectangle(const std::vector<ColoredVertex>& v, float height) {
    if (v.size() != 6) return std::nullopt;
    for (const ColoredVertex& x : v)
        if (!(x.color == v[0].color)) return std::nullopt;
    if (!(v[3].position == v[0].position) || !(v[4].position == v[2].position)) return std::nullopt;
    Vec2 a = v[0].position, b = v[1].position, c = v[2].position, d = v[5].position;
    bool along = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
    bool across = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
    if (!along && !across) return std::nullopt;
    // The pixels whose centres lie inside, as the triangles would cover them (y down for SDL).
    auto first = [](float edge) { return int(std::ceil(edge - 0.5f)); };
    float top = height - std::max(a.y, c.y), bottom = height - std::min(a.y, c.y);
    int x0 = first(std::min(a.x, c.x)), x1 = first(std::max(a.x, c.x));
    int y0 = first(top), y1 = first(bottom);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void SdlCanvas::drawTriangles(const std::vector<ColoredVertex>& vertices) {
    if (vertices.size() < 3) return;
    if (auto rect = asRectangle(vertices, float(height()))) {
        const Color& c = vertices[0].color;
        SDL_SetRenderDrawColor(renderer_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
        SDL_RenderFillRect(renderer_, &*rect);
        return;
    }
    std::vector<SDL_Vertex> out;
    out.reserve(vertices.size());
    float h = float(height());
    for (const ColoredVertex& v : vertices)
        out.push_back({{v.position.x, h - v.position.y},
                       {byte(v.color.r), byte(v.color.g), byte(v.color.b), byte(v.color.a)},
                       {0, 0}});
    SDL_RenderGeometry(renderer_, nullptr, out.data(), int(out.size() / 3 * 3), nullptr, 0);
}

SDL_Texture* SdlCanvas::textTexture(std::string_view utf8, FontStyle style, float pixelSize, int& w,
                                    int& h) {
    auto key = std::make_tuple(std::string(utf8), int(style), int(std::lround(pixelSize)));
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        Texture texture;
        int tw = 0, th = 0;
        if (TTF_Font* font = fonts::sdlFont(style, pixelSize)) {
            // Rendered white and tinted per draw, so colour changes need no new picture.
            if (SDL_Surface* s =
                    TTF_RenderUTF8_Blended(font, std::get<0>(key).c_str(), {255, 255, 255, 255})) {
                texture.reset(SDL_CreateTextureFromSurface(renderer_, s));
                tw = s->w;
                th = s->h;
                SDL_FreeSurface(s);
            }
        }
        if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        pictureBytes_ += bytesOf(texture.get());
        it = texts_.emplace(key, Cached{std::move(texture), frame_, tw, th, Sprite()}).first;
    }
    it->second.lastUsed = frame_;
    w = it->second.width;
    h = it->second.height;
    return it->second.texture.get();
}

void SdlCanvas::drawText(std::string_view utf8, FontStyle style, float pixelSize, Vec2 topLeft,
                         Color color) {
    if (utf8.empty() || color.a <= 0) return;
    int w = 0, h = 0;
    SDL_Texture* texture = textTexture(utf8, style, pixelSize * rasterScale_, w, h);
    if (!texture) return;
    SDL_SetTextureColorMod(texture, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(texture, byte(color.a));
    SDL_FRect target{topLeft.x, float(height()) - topLeft.y, float(w) / rasterScale_,
                     float(h) / rasterScale_};
    SDL_RenderCopyF(renderer_, texture, nullptr, &target);
}

Color SdlCanvas::readPixel(int x, int y) const {
    SDL_Rect r{x, height() - 1 - y, 1, 1};
    Uint32 pixel = 0;
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, &pixel, 4) != 0) return {};
    auto* b = reinterpret_cast<const Uint8*>(&pixel);
    return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
}

SDL_Surface* SdlCanvas::capture() const {
    // An offscreen picture is its surface, bars and all.
    if (surface_) {
        SDL_RenderFlush(renderer_);
        return SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    }
    int w = width(), h = height();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) !=
        0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

std::unique_ptr<Canvas> makeOffscreenCanvas(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log::error(
            str("Cannot make an offscreen picture of ", width, "x", height, ": ", SDL_GetError()));
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log::error(str("Cannot draw offscreen: ", SDL_GetError()));
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlCanvas>(renderer, surface);
}

std::unique_ptr<Canvas> makeWindowPicture(int windowWidth, int windowHeight) {
    auto canvas = makeOffscreenCanvas(windowWidth, windowHeight);
    const PixelSize play = letterboxOf({windowWidth, windowHeight});
    if (canvas && play.width > 0)
        SDL_RenderSetLogicalSize(static_cast<SdlCanvas&>(*canvas).sdlRenderer(), play.width,
                                 play.height);
    return canvas;
}

namespace {

// A PNG is encoded into memory and then written with every write checked: SDL_image reports
// neither a short write nor a failing close, so a full disk left a cut-off file behind a
// success.
SDL_RWops* memoryWriter(std::vector<char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return Sint64(static_cast<std::vector<char>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        auto* b = static_cast<std::vector<char>*>(self->hidden.unknown.data1);
        // Only asking where it stands: the writer appends.
        return offset == 0 && whence != RW_SEEK_SET ? Sint64(b->size()) : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t n) -> size_t {
        auto* b = static_cast<std::vector<char>*>(self->hidden.unknown.data1);
        const char* from = static_cast<const char*>(data);
        b->insert(b->end(), from, from + size * n);
        return n;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

bool writePng(SDL_Surface* picture, const std::string& file) {
    std::vector<char> bytes;
    SDL_RWops* rw = memoryWriter(bytes);
    if (!rw || IMG_SavePNG_RW(picture, rw, 1) != 0) {
        log::error(str("Cannot make the PNG for ", file, ": ", IMG_GetError()));
        return false;
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        log::error(str("Cannot write ", file, ": ", std::strerror(errno)));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int error = ok ? 0 : errno;
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        log::error(str("Cannot write ", file, ": ", std::strerror(error)));
        // A cut-off picture must not pass for one; a device such as /dev/full stays.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    }
    return ok;
}

}  // namespace

bool savePng(const Canvas& canvas, const std::string& file) {
    const auto* sdl = dynamic_cast<const SdlCanvas*>(&canvas);
    // An offscreen canvas is saved from its own surface: a copy would be another whole screen.
    if (sdl && sdl->surface() && sdl->surface()->format->format == SDL_PIXELFORMAT_RGBA32 &&
        SDL_RenderFlush(sdl->sdlRenderer()) == 0)
        return writePng(sdl->surface(), file);
    SDL_Surface* picture = sdl ? sdl->capture() : nullptr;
    if (!picture) {
        log::error(str("Cannot read the picture to save as ", file, ": ", SDL_GetError()));
        return false;
    }
    bool ok = writePng(picture, file);
    SDL_FreeSurface(picture);
    return ok;
}

}  // namespace engine

#pragma once
// The canvas over an SDL renderer: the window's, or a software one drawing into a surface
// (offscreen screenshots). Backend header: only SDL backend files include it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/canvas.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class SdlCanvas : public Canvas {
public:
    // Takes a renderer it does not own (the window's) or, with `surface`, owns both.
    explicit SdlCanvas(SDL_Renderer* renderer, SDL_Surface* ownedSurface = nullptr);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    int width() const override;
    int height() const override;
    void clear(Color color) override;
    void drawSprite(const Sprite& sprite, Vec2 centre, Vec2 size, float rotationDeg,
                    Color tint) override;
    void drawTriangles(const std::vector<ColoredVertex>& vertices) override;
    void drawText(std::string_view utf8, FontStyle style, float pixelSize, Vec2 topLeft,
                  Color color) override;
    Color readPixel(int x, int y) const override;
    bool beginScene(float scale, float rasterScale, Color background) override;
    void endScene() override;
    void prepareSprite(const Sprite& sprite, Vec2 size, float rasterScale) override;
    std::size_t pictureBytes() const override { return pictureBytes_; }
    std::size_t spritesSeen() const override { return spritesSeen_; }

    // No side of a sprite's picture is rasterised larger than this many pixels: twice the
    // screen's larger side, and never beyond kMaxRasterSide. Drawn larger, the picture is
    // stretched: what shows of it is at most a screen, and a zoomed-in camera must not make
    // pictures of hundreds of megabytes. Twice, because the run's backdrops are drawn 1.2
    // times the screen's height wide and a scale effect swells sprites past that: those keep
    // every pixel.
    static constexpr int kRasterScreens = 2;
    static constexpr int kMaxRasterSide = 4096;
    int rasterLimit() const;

    // Pictures are rasterised for the screen's resolution; a new size makes them again.
    void forgetTextures();
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    // Copies what has been drawn into a new 32-bit surface (caller frees it).
    SDL_Surface* capture() const;

private:
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const;
    };
    using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;
    struct Cached {
        Texture texture;
        std::uint64_t lastUsed = 0;
        int width = 0, height = 0;
        // The sprite a picture was made for (none for text): held, so that the picture can
        // still be named to the raster cache when it is let go.
        Sprite sprite;
    };
    // Each sprite's last picture size, and whether it has been drawn or only prepared.
    struct LastSize {
        int width = 0, height = 0;
        bool drawn = false;
    };
    SDL_Texture* spriteTexture(const Sprite& sprite, int width, int height);
    static std::size_t bytesOf(SDL_Texture* texture);
    void dropSceneTarget();
    Texture streamedTexture(const SpriteData& data, int width, int height);
    SDL_Texture* textTexture(std::string_view utf8, FontStyle style, float pixelSize, int& w,
                             int& h);
    void trim();
    void nextFrame();
    // The part of a sprite drawn `size` pixels large (positive) that reaches the screen.
    void drawVisiblePart(SDL_Texture* texture, Vec2 centre, Vec2 size, float rotationDeg,
                         bool mirrorX, bool mirrorY);

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    std::map<std::tuple<const void*, int, int>, Cached> sprites_;
    std::map<const void*, LastSize> lastSizes_;
    std::map<std::tuple<std::string, int, int>, Cached> texts_;
    std::uint64_t frame_ = 0;
    int takesRgba_ = 0;  // whether the renderer has RGBA32 textures: 0 not asked yet, 1, -1
    std::size_t pictureBytes_ = 0;
    std::size_t spritesSeen_ = 0;
    // The scene drawn below the canvas's resolution: its target, and while drawing into it the
    // play area it stands for and the scale its pictures are rasterised at.
    Texture sceneTarget_;
    std::uint64_t sceneUsed_ = 0;
    bool inScene_ = false;
    bool sceneRefused_ = false;  // the renderer has no target of that size: said once
    int playW_ = 0, playH_ = 0;
    float rasterScale_ = 1.0f;
};

}  // namespace engine

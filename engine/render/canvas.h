#pragma once
// What drawing needs of a render target, without SDL in sight: the window and offscreen
// screenshots implement it over SDL's renderer (canvas_sdl.cpp). Coordinates are pixels with
// the origin at the bottom-left and y up, as touches are; implementations flip for SDL.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/resources/resources.h"

namespace engine {

struct ColoredVertex {
    Vec2 position;  // pixels, y up
    Color color;
};

enum class FontStyle { Normal, Bold };

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void clear(Color color) = 0;
    // The sprite's picture centred at `centre`, `size` pixels large (negative axes mirror),
    // turned `rotationDeg` counter-clockwise, multiplied by `tint`.
    virtual void drawSprite(const Sprite& sprite, Vec2 centre, Vec2 size, float rotationDeg,
                            Color tint) = 0;
    // Untextured triangles, three vertices each.
    virtual void drawTriangles(const std::vector<ColoredVertex>& vertices) = 0;
    void fillRect(Vec2 min, Vec2 max, Color color);
    // One line of UTF-8 text with its top-left corner at `topLeft`, `pixelSize` high.
    virtual void drawText(std::string_view utf8, FontStyle style, float pixelSize, Vec2 topLeft,
                          Color color) = 0;
    // The pixel colour at (x, y) of what has been drawn (y up); screenshots and tests.
    virtual Color readPixel(int x, int y) const = 0;

    // In place of clear(): what is drawn from beginScene to endScene (the scene below the
    // interface) is drawn at `scale` of the canvas's resolution onto `background`, its pictures
    // rasterised at `rasterScale` of their drawn size, and then stretched over the play area;
    // coordinates stay the canvas's own. False, having drawn nothing, when the canvas cannot:
    // then it is cleared and drawn at its own resolution.
    virtual bool beginScene(float scale, float rasterScale, Color background) {
        (void)scale, (void)rasterScale, (void)background;
        return false;
    }
    virtual void endScene() {}
    // Has a sprite's picture ready for drawing it `size` pixels large in a scene of
    // `rasterScale`, so that its first frame on the screen makes none.
    virtual void prepareSprite(const Sprite& sprite, Vec2 size, float rasterScale) {
        (void)sprite, (void)size, (void)rasterScale;
    }
    // The bytes of the pictures (sprites, text, the scene's own) the canvas holds now.
    virtual std::size_t pictureBytes() const { return 0; }
    // The sprites drawn since the pictures were last made anew (a screen size change).
    virtual std::size_t spritesSeen() const { return 0; }
};

// The bars beside a letterboxed play area: a dark neutral of their own, so that no scene's
// clear colour (a bright green behind the menu) frames the picture.
inline constexpr Color kLetterboxBarColor{0.08f, 0.08f, 0.09f, 1};

// An offscreen canvas of the given size, drawn by SDL's software renderer; needs no display.
// Null (with a logged error) when SDL cannot make one.
std::unique_ptr<Canvas> makeOffscreenCanvas(int width, int height);
// An offscreen picture of a window of the given size as the window shows it: the play area of
// letterboxOf between its bars. The canvas's own size is the play area's; the saved picture is
// the window's.
std::unique_ptr<Canvas> makeWindowPicture(int windowWidth, int windowHeight);
// Writes what an offscreen canvas holds to a PNG file; false with a logged error on failure.
bool savePng(const Canvas& canvas, const std::string& file);

}  // namespace engine

/*
 * Draws random spawn points from the main camera's view and a sprite size. The minimum and maximum
 * helpers give the view's ends pulled in by one sprite size, and the buffers are a tenth of the
 * span between them. Inside points stay a further buffer in; outside points cancel the inset and
 * go a buffer beyond. View and screen are read again by each helper, so a main camera must exist.
 */
#include "game/core/point_within_bounds.h"

#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "game/core/extensions.h"

namespace game {
namespace {
Bounds view() {
    return Extensions::OrthographicBounds(*engine::Camera::main());
}
}  // namespace

engine::Vec2 PointWithinBounds::GetRandomWithinBounds(float spriteWidth, float spriteHeight) {
    float xb = GetXBuffer(spriteWidth);
    float yb = GetYBuffer(spriteHeight);
    // For a camera at the origin with size 5, a square screen and a sprite width of 1, the ends
    // are -4 and 4 and the buffer is 0.8, so x lies between -3.2 and 3.2.
    float x = engine::random().range(GetMinX(spriteWidth) + xb, GetMaxX(spriteWidth) - xb);
    float y = engine::random().range(GetMinY(spriteHeight) + yb, GetMaxY(spriteHeight) - yb);
    return {x, y};
}

engine::Vec2 PointWithinBounds::GetRandomWithoutBounds(float spriteWidth, float spriteHeight) {
    float xb = GetXBuffer(spriteWidth);
    float yb = GetYBuffer(spriteHeight);
    // Chooses the pair of edges first; the chosen function then picks one edge of its pair in the
    // same way.
    if (engine::random().unit() > 0.5f)
        return GetRandomVerticalWithoutBounds(spriteWidth, spriteHeight, xb, yb);
    return GetRandomHorizontalWithoutBounds(spriteWidth, spriteHeight, xb, yb);
}

engine::Vec2 PointWithinBounds::GetRandomVerticalWithoutBounds(float spriteWidth,
                                                               float spriteHeight, float xBuffer,
                                                               float yBuffer) {
    // Subtracting the sprite width cancels the inset inside GetMinX, so in the example above x
    // runs from -5.8 to 5.8.
    float x = engine::random().range(GetMinX(spriteWidth) - spriteWidth - xBuffer,
                                     GetMaxX(spriteWidth) + spriteWidth + xBuffer);
    // One of two fixed heights, not a range: a sprite 1 high in that view goes to -5.8 or 5.8, and
    // its near side at 5.3 clears the edge at 5.
    float y = engine::random().unit() > 0.5f ? GetMinY(spriteHeight) - spriteHeight - yBuffer
                                             : GetMaxY(spriteHeight) + spriteHeight + yBuffer;
    return {x, y};
}

engine::Vec2 PointWithinBounds::GetRandomHorizontalWithoutBounds(float spriteWidth,
                                                                 float spriteHeight, float xBuffer,
                                                                 float yBuffer) {
    // The margins cross over here (see the header).
    float x = engine::random().unit() > 0.5f ? GetMinX(spriteWidth) - spriteWidth - yBuffer
                                             : GetMaxX(spriteWidth) + spriteWidth + yBuffer;
    // The range reaches past the top and bottom of the view, so a point can also lie diagonally
    // off a corner.
    float y = engine::random().range(GetMinY(spriteHeight) - spriteHeight - xBuffer,
                                     GetMaxY(spriteHeight) + spriteHeight + xBuffer);
    return {x, y};
}

float PointWithinBounds::GetXBuffer(float spriteWidth) {
    // With the camera at the origin, the sprite must be narrower than half the view for this span
    // to be positive.
    return (GetMaxX(spriteWidth) - GetMinX(spriteWidth)) * SIDE_BUFFER_PERCENTAGE;
}
float PointWithinBounds::GetYBuffer(float spriteHeight) {
    return (GetMaxY(spriteHeight) - GetMinY(spriteHeight)) * SIDE_BUFFER_PERCENTAGE;
}
float PointWithinBounds::GetMinX(float spriteWidth) {
    return view().min().x + spriteWidth;
}
float PointWithinBounds::GetMaxX(float spriteWidth) {
    return GetScreenWidth() - spriteWidth;
}
float PointWithinBounds::GetMinY(float spriteHeight) {
    return view().min().y + spriteHeight;
}
float PointWithinBounds::GetMaxY(float spriteHeight) {
    return GetScreenHeight() - spriteHeight;
}

float PointWithinBounds::GetScreenWidth() {
    const engine::Screen& screen = engine::screen();
    // Size divided by pixel height is world units per pixel of half the view: 5 on a 1600 by 800
    // screen gives 10.
    return engine::Camera::main()->orthographicSize / float(screen.height()) *
           float(screen.width());
}
float PointWithinBounds::GetScreenHeight() {
    return engine::Camera::main()->orthographicSize;
}

}  // namespace game

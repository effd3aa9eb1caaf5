#pragma once
// Random points for spawning: inside the camera view and clear of its edges (pickups,
// launchers, the key), or just outside one of its four edges (where enemies appear). Callers
// pass the full world-unit size of the sprite to be placed.
//
// The ranges are the game's own and deliberately lopsided: the minimum ends follow the
// camera's position while the maximum ends are measured from the world origin, the margins are
// a whole sprite size plus a tenth of the free span, and a point beside the view is pushed out
// by the vertical margin while its height range is widened by the horizontal one. Levels are
// tuned to this; keep it.
#include "engine/core/math.h"

namespace game {

class PointWithinBounds {
public:
    static engine::Vec2 GetRandomWithinBounds(float spriteWidth, float spriteHeight);
    static engine::Vec2 GetRandomWithoutBounds(float spriteWidth, float spriteHeight);

private:
    static constexpr float SIDE_BUFFER_PERCENTAGE = 0.1f;

    // Above or below the view.
    static engine::Vec2 GetRandomVerticalWithoutBounds(float spriteWidth, float spriteHeight,
                                                       float xBuffer, float yBuffer);
    // Left or right of the view.
    static engine::Vec2 GetRandomHorizontalWithoutBounds(float spriteWidth, float spriteHeight,
                                                         float xBuffer, float yBuffer);
    static float GetXBuffer(float spriteWidth);
    static float GetYBuffer(float spriteHeight);
    static float GetMinX(float spriteWidth);
    static float GetMaxX(float spriteWidth);
    static float GetMinY(float spriteHeight);
    static float GetMaxY(float spriteHeight);
    // Half the view's width and height, from the world origin.
    static float GetScreenWidth();
    static float GetScreenHeight();
};

}  // namespace game

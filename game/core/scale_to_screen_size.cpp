/*
 * Computes the scale by dividing the view's size in world units by the sprite's own size. It is
 * applied only when Setup runs, so a later change of camera or window needs another call.
 */
#include "game/core/scale_to_screen_size.h"

#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace game {

void ScaleToScreenSize::onCreate() {
    if (!_spriteRenderer) _spriteRenderer = findComponent<engine::SpriteRenderer>();
    if (scaleOnStart) Setup(multiplyBy, lockRatioTo, basedOnHeightOnly);
}

engine::Vec2 ScaleToScreenSize::Simulate(bool heightOnly) {
    if (!_spriteRenderer) _spriteRenderer = findComponent<engine::SpriteRenderer>();
    // The sprite's own size: the object's scale is what we are computing.
    engine::Vec2 own = _spriteRenderer->sprite.size();
    // orthographicSize is half the view's height: 5 means 10 units.
    float view = 2.0f * engine::Camera::main()->orthographicSize;
    const engine::Screen& screen = engine::screen();
    // With a view 10 high, a 1600 by 800 screen, a sprite 2 wide and a multiplier of 0.5, x is 2.5
    // for heightOnly and 5 otherwise.
    float x = heightOnly
                  ? view / own.x * multiplyBy.x
                  : view / float(screen.height()) * float(screen.width()) / own.x * multiplyBy.x;
    float y = view / own.y * multiplyBy.y;
    if (lockRatioTo == Side::Height) return {y, y};
    if (lockRatioTo == Side::Width) return {x, x};
    return {x, y};
}

// The fields are set first because Simulate reads them.
void ScaleToScreenSize::Setup(engine::Vec2 multiply, Side lockRatio, bool heightOnly) {
    multiplyBy = multiply;
    lockRatioTo = lockRatio;
    engine::Vec2 scale = Simulate(heightOnly);
    placement().setLocalScale({scale.x, scale.y, 0});
}

}  // namespace game

#include "game/hazards/background_repeater.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/placement.h"
#include "game/run/score.h"

namespace game {

float BackgroundRepeater::GetScreenHeight() {
    return engine::Camera::main()->orthographicSize;
}

float BackgroundRepeater::GetScreenWidth() {
    const engine::Screen& screen = engine::screen();
    return GetScreenHeight() * float(screen.width()) / float(screen.height());
}

void BackgroundRepeater::onBegin() {
    spriteRenderer = findComponent<engine::SpriteRenderer>();
    if (spriteRenderer) engine::log::info(engine::str("c: ", spriteRenderer->sprite.size().x));
}

void BackgroundRepeater::onFrame() {
    // Outside a run there is nothing to scroll for; asking would make a score.
    if (Score::IsDestroyed()) return;
    engine::Placement& place = placement();
    if (engine::clock().timeScale() > 0)
        place.translate({-spd * Score::instance()->timeMultiplier, 0, 0});
    // The wrap uses the half height, as the strip's copies are laid out for it.
    const float s = GetScreenHeight();
    engine::Vec3 p = place.position();
    if (p.x <= -s && dof) place.setPosition({s, p.y, p.z});
}

}  // namespace game

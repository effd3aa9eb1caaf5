/*
 * Picks the backdrop once, when the component begins, from the unlocked-world number held by the
 * game controller.
 */
#include "game/hazards/change_bg_scr.h"

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game/run/all_game_controller.h"

namespace game {

void ChangeBGscr::onBegin() {
    const int last = AllGameController::instance()->unlockedLastWorld;
    if (last <= 0) return;
    engine::log::info(engine::str("Lastw: ", last));
    auto image = findComponent<engine::UIImage>();
    if (!image) return;
    // World 2 gets the desert; other positive numbers, 1 and 3 alike, get the plain background.
    image->setSprite(engine::resources::loadSprite(last == 2 ? "Backgrounds/DesertBackground"
                                                             : "Backgrounds/Background"));
}

}  // namespace game

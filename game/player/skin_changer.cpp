/*
 * Swaps the player's sprite once, in onBegin, for the one that belongs to the selected skin.
 */
#include "game/player/skin_changer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "game/run/all_game_controller.h"

namespace game {

void SkinChanger::onBegin() {
    const int character = AllGameController::instance()->selectedSkin();
    if (character == 0) return;
    // Selection 3 loads "Characters/skin3"; 0 has returned above and loads nothing.
    const std::string skin = "skin" + std::to_string(character);
    if (auto renderer = findComponent<engine::SpriteRenderer>())
        renderer->sprite = engine::resources::loadSprite("Characters/" + skin);
    engine::log::info("Character skin: " + skin);
}

}  // namespace game

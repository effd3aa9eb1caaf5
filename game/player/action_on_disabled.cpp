/*
 * Passes the engine's disable callback on as an event, treating a missing run controller as an
 * ended run.
 */
#include "game/player/action_on_disabled.h"

#include "game/run/game_state_controller.h"

namespace game {

bool ActionOnDisabled::IsGameOver() {
    auto controller = GameStateController::instance();
    return !controller || controller->isGameOver();
}

void ActionOnDisabled::onDisable() {
    if (IsGameOver()) return;
    onDisabled.raise();
}

}  // namespace game

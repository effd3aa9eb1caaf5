#include "game/player/action_on_disabled.h"

#include "engine/engine.h"
#include "game/run/game_state_controller.h"

namespace game {

bool ActionOnDisabled::IsGameOver() {
    // The engine going down disables everything: no run goes on, and asking after the
    // controller (gone first) would search the whole scene once per object.
    if (engine::Engine::current().hasQuit()) return true;
    // Asked without making one: a scene without a run controller has no run to go on with.
    if (GameStateController::IsDestroyed() && !engine::findFirst<GameStateController>())
        return true;
    auto controller = GameStateController::instance();
    return !controller || controller->isGameOver();
}

void ActionOnDisabled::onDisable() {
    if (IsGameOver()) return;
    onDisabled.raise();
}

}  // namespace game

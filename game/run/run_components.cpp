/*
 * Adds the run's three component types, one add call for each, to whichever registry the caller
 * passes in.
 */
#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"

namespace game {

void registerRunComponents(engine::ComponentRegistry& registry) {
    registry.add<AllGameController>();
    registry.add<GameStateController>();
    registry.add<Score>();
}

}  // namespace game

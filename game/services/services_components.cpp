/*
 * Registers the services' one component, the leaderboard, with the registry passed in.
 */
#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/services/gp_leaderboard.h"

namespace game {

void registerServicesComponents(engine::ComponentRegistry& registry) {
    registry.add<GPLeaderboard>();
}

}  // namespace game

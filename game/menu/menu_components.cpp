/*
 * Adds the menu's three component types to the registry handed in by the caller, and does nothing
 * else.
 */
#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/menu/move_player.h"
#include "game/menu/share_and_rate.h"
#include "game/menu/ui_menu.h"

namespace game {

void registerMenuComponents(engine::ComponentRegistry& registry) {
    registry.add<MovePlayer>();
    registry.add<ShareAndRate>();
    registry.add<UiMenu>();
}

}  // namespace game

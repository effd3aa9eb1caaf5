#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/player/action_on_disabled.h"
#include "game/player/move_to_touch_position.h"

namespace game {

void registerPlayerComponents(engine::ComponentRegistry& registry) {
    registry.add<ActionOnDisabled>();
    registry.add<MoveToTouchPosition>();
}

}  // namespace game

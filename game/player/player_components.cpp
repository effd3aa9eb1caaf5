/*
 * Enters the player-side components in the registry, one line per concrete type. The list covers
 * steering, health, skins, the drag hint and the contact behaviours.
 */
#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/player/action_on_disabled.h"
#include "game/player/first_run_hint.h"
#include "game/player/interactable.h"
#include "game/player/move_to_touch_position.h"
#include "game/player/pickups.h"
#include "game/player/player_health.h"
#include "game/player/player_key_interact.h"
#include "game/player/player_weap.h"
#include "game/player/skin_changer.h"

namespace game {

// Interactable has no line because it is abstract and cannot be created; its subclasses are added
// one by one. A new component of this group needs its own line here to be registered.
void registerPlayerComponents(engine::ComponentRegistry& registry) {
    registry.add<ActionOnDisabled>();
    registry.add<FirstRunHint>();
    registry.add<MoveToTouchPosition>();
    registry.add<Interact>();
    registry.add<IncrementCoinsInteractable>();
    registry.add<IncrementLifeInteractable>();
    registry.add<PlayClipInteractable>();
    registry.add<PoolGameobjectInteractable>();
    registry.add<PlayerHealth>();
    registry.add<PlayerDeathInteractable>();
    registry.add<PlayerDeathBothInteractable>();
    registry.add<PlayerWeap>();
    registry.add<PlayerKeyInteract>();
    registry.add<SkinChanger>();
}

}  // namespace game

/*
 * Gathers the touched object's behaviours into a reused list, then calls each whose reference
 * still holds when its turn comes.
 */
#include "engine/physics/collider_2d.h"
#include "game/player/interactable.h"

namespace game {

void Interact::onContact(engine::Collider2D& other) {
    _found.clear();
    other.object().forEachComponent<Interactable>(
        [this](Interactable& i) { _found.emplace_back(&i); });
    for (const auto& interactable : _found)
        if (interactable) interactable->Interact(object());
}

}  // namespace game

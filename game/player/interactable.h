#pragma once
// What touching something does to the player. The touching object (the player, or its "ppl"
// child) carries an Interact forwarder; the touched object carries any number of
// Interactable behaviours, and the forwarder calls them in their order on that object. A
// coin, a slow-motion token and a deadly enemy differ only in which behaviours they carry.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class Interactable : public engine::Component {
public:
    // `interacted` is the object that made the contact, as a rule the player.
    virtual void Interact(engine::SceneObject& interacted) = 0;
};

// Told once per physics step while a trigger contact lasts, so a pickup acts again each
// step until one of its behaviours gives it back to the pool.
class Interact : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Interact";
    // More behaviours than any touched object carries, so the first touch grows nothing.
    static constexpr std::size_t kReservedBehaviours = 16;

    Interact() { _found.reserve(kReservedBehaviours); }

    static void describe(engine::Settings<Interact>&) {}

protected:
    void onContact(engine::Collider2D& other) override;

private:
    // Taken once per step before any is called, so that one behaviour pooling the object
    // does not stop the ones after it. Kept between contacts: no allocation per step.
    std::vector<engine::Ref<Interactable>> _found;
};

}  // namespace game

#pragma once
// The general-purpose contact behaviours: coins and the other score pickups, an extra life, a
// sound, and giving the touched object back to the pool. None of them looks at
// who touched; a pickup meant to vanish on contact carries a PoolGameobjectInteractable that
// names itself.
#include "engine/resources/resources.h"
#include "game/player/interactable.h"

namespace game {

class IncrementCoinsInteractable : public Interactable {
public:
    static constexpr std::string_view kTypeName = "IncrementCoinsInteractable";
    static constexpr int kCoin = 0, kSlowMotion = 1, kShield = 2, kCoinBag = 3, kBronze = 4;

    int type = kCoin;  // other values do nothing
    // The shield a shield token takes from the pool; only its name is used.
    engine::Ref<engine::SceneObject> shldPrefab;

    static void describe(engine::Settings<IncrementCoinsInteractable>& s) {
        s.field("type", &IncrementCoinsInteractable::type)
            .field("shldPrefab", &IncrementCoinsInteractable::shldPrefab);
    }

    void Interact(engine::SceneObject& interacted) override;

private:
    static void coins(int n);
    void shield() const;
    static void bronze();
};

// One life more, up to the skin's number of lives; character 9 gathers lives beyond it.
class IncrementLifeInteractable : public Interactable {
public:
    static constexpr std::string_view kTypeName = "IncrementLifeInteractable";
    static constexpr int kUnboundedCharacter = 9;

    static void describe(engine::Settings<IncrementLifeInteractable>&) {}
    void Interact(engine::SceneObject& interacted) override;
};

class PlayClipInteractable : public Interactable {
public:
    static constexpr std::string_view kTypeName = "PlayClipInteractable";
    engine::AudioClip clipToPlay;  // none: silent

    static void describe(engine::Settings<PlayClipInteractable>& s) {
        s.field("clipToPlay", &PlayClipInteractable::clipToPlay);
    }
    void Interact(engine::SceneObject& interacted) override;
};

class PoolGameobjectInteractable : public Interactable {
public:
    static constexpr std::string_view kTypeName = "PoolGameobjectInteractable";
    engine::Ref<engine::SceneObject> objectToPool;  // as a rule the pickup itself

    static void describe(engine::Settings<PoolGameobjectInteractable>& s) {
        s.field("objectToPool", &PoolGameobjectInteractable::objectToPool);
    }
    void Interact(engine::SceneObject& interacted) override;
};

}  // namespace game

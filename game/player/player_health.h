#pragma once
// What a hit does to the character. With the shield up a hit costs shield strength; without
// it a hit costs a life and shrinks the character one step towards 0.6 of its size, and the
// last life ends the run and destroys the character. A cage ends the run too but leaves the
// character on screen in its cage. The score counts the lives; this keeps the size in step
// with them, one step back towards full size for every change it did not make itself (a life
// pickup, say).
#include <vector>

#include "engine/core/math.h"
#include "engine/resources/resources.h"
#include "game/player/interactable.h"

namespace game {

class PlayerHealth : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PlayerHealth";
    static constexpr double kHitCooldown = 0.35;  // seconds of game time between counted hits
    static constexpr float kMinimumScale = 0.6f;

    // Scene settings: the effects shown on a hit and on a shielded hit (pool keys, by
    // template name), and the clips one of which sounds on each.
    engine::Ref<engine::SceneObject> playerDamageEffect;
    engine::Ref<engine::SceneObject> playerDamageEffects;
    std::vector<engine::AudioClip> onHitAudioClips;
    std::vector<engine::AudioClip> onShieldHit;

    int hitPoints = 10;
    int lastLives = 0;
    double tt = 0;  // game time of the last counted hit

    static void describe(engine::Settings<PlayerHealth>& s) {
        s.field("playerDamageEffect", &PlayerHealth::playerDamageEffect)
            .field("playerDamageEffects", &PlayerHealth::playerDamageEffects)
            .field("onHitAudioClips", &PlayerHealth::onHitAudioClips)
            .field("onShieldHit", &PlayerHealth::onShieldHit);
    }

    void ApplyDamage();
    void DoCage();
    void ScaleDown();
    void OnDead();
    void SpawnDamageEffect();

    bool isDead() const { return _isDead; }

protected:
    void onEnable() override;
    void onBegin() override;
    void onFrame() override;

private:
    void applyScale();
    // Takes the effect named like `effect` from the pool and shows it here; a template the
    // pool does not know shows nothing.
    void showEffect(const engine::Ref<engine::SceneObject>& effect);

    float _currentScale = 0;
    float _scaleMultiplier = 0.1f;
    engine::Vec2 _initialScale{1, 1};
    engine::Vec2 _minimumScale{kMinimumScale, kMinimumScale};
    bool _isDead = false;
};

// An enemy that hurts the player, or cages it when the enemy is a cager (tag "CageItFly").
// The cager is spent by the contact even when the shield keeps the cage from closing.
class PlayerDeathInteractable : public Interactable {
public:
    static constexpr std::string_view kTypeName = "PlayerDeathInteractable";
    static void describe(engine::Settings<PlayerDeathInteractable>&) {}
    void Interact(engine::SceneObject& interacted) override;
};

// An enemy spent by the hit it deals, whether the hit counted or not.
class PlayerDeathBothInteractable : public Interactable {
public:
    static constexpr std::string_view kTypeName = "PlayerDeathBothInteractable";
    static void describe(engine::Settings<PlayerDeathBothInteractable>&) {}
    void Interact(engine::SceneObject& interacted) override;
};

}  // namespace game

#pragma once
// What a hit does to the character. With the shield up a hit costs shield strength; without
// it a hit costs a life and shrinks the character one step towards 0.6 of its size, and the
// last life ends the run and destroys the character. A cage ends the run too but leaves the
// character on screen in its cage. The score counts the lives; this keeps the size in step
// with them, one step back towards full size for every change it did not make itself (a life
// pickup, say).
//
// It also keeps the template name of what dealt the last counted hit or closed the cage (a
// wall's, not its piece's), so that what ended a run can be told after the character is gone.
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
    // Milliseconds of vibration on a hit that costs a life and on the end of the run.
    static constexpr int kHitVibration = 40;
    static constexpr int kDeathVibration = 160;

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

    // `by` is the object behind the contact, if any; it is noted when the hit counts.
    void ApplyDamage(engine::SceneObject* by = nullptr);
    void DoCage(engine::SceneObject* by = nullptr);
    void ScaleDown();
    void OnDead();
    void SpawnDamageEffect();

    bool isDead() const { return _isDead; }
    // Empty before any counted hit; a long name is cut to fit.
    const char* lastHurtBy() const { return _lastHurtBy; }

protected:
    void onEnable() override;
    void onBegin() override;
    void onFrame() override;

private:
    void applyScale();
    void noteHurtBy(engine::SceneObject* by);

    float _currentScale = 0;
    float _scaleMultiplier = 0.1f;
    engine::Vec2 _initialScale{1, 1};
    engine::Vec2 _minimumScale{kMinimumScale, kMinimumScale};
    bool _isDead = false;
    // A fixed buffer: a hit copies a name and allocates nothing.
    char _lastHurtBy[48] = {};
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

#pragma once
// The ordinary enemy's hit rule: a few lives with a short immunity after each counted hit, an
// achievement for the way the last hit was dealt, and the special reactions of tokens and
// cages that other enemies or the cage key touch. A dead enemy goes back to the pool.
//
// Given back, it takes again the lives it was handed out with: the spawners set them anew for
// the plain enemies, but nobody does for the boss, the shooters or the cagers.
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/core/tags.h"

namespace game {

class PoolWhenHitObjectWithTag : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PoolWhenHitObjectWithTag";
    static constexpr double kImmunity = 0.27;  // seconds of game time after a counted hit

    enum Act { kNone = 0, kSpeedUpToken = 1, kRemovedByEnemies = 2, kCageOpenedByKey = 3 };

    engine::Ref<engine::SceneObject> onHitEffect;  // template; its name is the pool key
    std::vector<engine::AudioClip> onHitAudioClips;
    engine::Ref<engine::SceneObject> objectToPool;
    std::string hitTag{tags::kProjectile};
    std::string hitTag2{tags::kBullet};
    std::string hitTag3{tags::kShield};
    std::vector<engine::AudioClip> onTickAudio;
    int lives = 1;  // set again by the spawners on every hand-out
    int act = kNone;
    bool isspawnedbossshooter = false;          // the cage has opened (once per object)
    double tm = 0;                              // game time of the last counted hit
    int entip = 0;                              // 1 shooter, 2 cager: for the kill achievements
    engine::Ref<engine::SceneObject> enemyObj;  // template the opened cage brings in

    static void describe(engine::Settings<PoolWhenHitObjectWithTag>& s) {
        s.field("onHitEffect", &PoolWhenHitObjectWithTag::onHitEffect)
            .field("onHitAudioClips", &PoolWhenHitObjectWithTag::onHitAudioClips)
            .field("objectToPool", &PoolWhenHitObjectWithTag::objectToPool)
            .field("hitTag", &PoolWhenHitObjectWithTag::hitTag)
            .field("hitTag2", &PoolWhenHitObjectWithTag::hitTag2)
            .field("hitTag3", &PoolWhenHitObjectWithTag::hitTag3)
            .field("onTickAudio", &PoolWhenHitObjectWithTag::onTickAudio)
            .field("lives", &PoolWhenHitObjectWithTag::lives)
            .range(0, 1000)
            .field("act", &PoolWhenHitObjectWithTag::act)
            .range(0, 3)
            .field("isspawnedbossshooter", &PoolWhenHitObjectWithTag::isspawnedbossshooter)
            .field("entip", &PoolWhenHitObjectWithTag::entip)
            .field("enemyObj", &PoolWhenHitObjectWithTag::enemyObj);
    }

    // One counted hit: sound and effect, a life less, and at the last life back to the pool.
    void OnDeath();
    // The special reaction `act`; `contacter` is what touched it.
    void OnAct(int act, engine::SceneObject& contacter);
    void SpawnDamageEffect();

protected:
    void onEnable() override;
    void onDisable() override { lives = _livesHandedOut; }
    void onContact(engine::Collider2D& other) override;

private:
    void openCage();
    // `hitter` is a spike this enemy fired.
    bool ownShot(const engine::SceneObject& hitter) const;

    int _livesHandedOut = 1;
};

}  // namespace game

#pragma once
// The sturdier enemy's hit rule: eight lives, hit by projectiles, enemies, obstacles and
// bullets, with an immunity that stretches in slow motion and shrinks when sped up. Given back,
// it takes again the lives it came into play with, so a re-used runner is as sturdy as a new one.
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/core/tags.h"

namespace game {

class PoolWhenHitObjectWithTagRed : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PoolWhenHitObjectWithTagRed";
    static constexpr double kImmunity = 0.3;  // seconds at normal game speed

    engine::Ref<engine::SceneObject> onHitEffect;  // template; its name is the pool key
    int lives = 8;
    std::vector<engine::AudioClip> onHitAudioClips;
    engine::Ref<engine::SceneObject> objectToPool;
    double tm = 0;  // game time of the last counted hit
    std::string hitTag{tags::kProjectile};
    std::string hitTag1{tags::kEnemy};
    std::string hitTag2{tags::kObstacle};
    std::string hitTag3{tags::kBullet};

    static void describe(engine::Settings<PoolWhenHitObjectWithTagRed>& s) {
        s.field("onHitEffect", &PoolWhenHitObjectWithTagRed::onHitEffect)
            .field("lives", &PoolWhenHitObjectWithTagRed::lives)
            .range(0, 1000)
            .field("onHitAudioClips", &PoolWhenHitObjectWithTagRed::onHitAudioClips)
            .field("objectToPool", &PoolWhenHitObjectWithTagRed::objectToPool)
            .field("hitTag", &PoolWhenHitObjectWithTagRed::hitTag)
            .field("hitTag1", &PoolWhenHitObjectWithTagRed::hitTag1)
            .field("hitTag2", &PoolWhenHitObjectWithTagRed::hitTag2)
            .field("hitTag3", &PoolWhenHitObjectWithTagRed::hitTag3);
    }

    void OnDeath();
    void SpawnDamageEffect();

protected:
    void onEnable() override {
        _livesInPlay = lives;
        tm = 0;
    }
    void onDisable() override { lives = _livesInPlay; }
    void onContact(engine::Collider2D& other) override;

private:
    void hitFeedback();
    int _livesInPlay = 8;
};

}  // namespace game

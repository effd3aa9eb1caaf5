#pragma once
// The boss-world boss's body: each "Projectile2" hit, at most one per half second, costs the
// boss a life and hides a life marker; the last one pays the victory and ends the run.
#include <vector>

#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class PoolWhenHitObjectWithTagBoss : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PoolWhenHitObjectWithTagBoss";
    static constexpr double kImmunity = 0.5;
    static inline const std::string BOSS_DEAD_KEY = "BOSS_1DEAD";

    engine::Ref<engine::SceneObject> onHitEffect;  // template; its name is the pool key
    std::vector<engine::AudioClip> onHitAudioClips;
    double tm = 0;                                        // game time of the last counted hit
    engine::Ref<engine::SceneObject> lv1, lv2, lv3, lv4;  // the life markers

    static void describe(engine::Settings<PoolWhenHitObjectWithTagBoss>& s) {
        s.field("onHitEffect", &PoolWhenHitObjectWithTagBoss::onHitEffect)
            .field("onHitAudioClips", &PoolWhenHitObjectWithTagBoss::onHitAudioClips)
            .field("lv1", &PoolWhenHitObjectWithTagBoss::lv1)
            .field("lv2", &PoolWhenHitObjectWithTagBoss::lv2)
            .field("lv3", &PoolWhenHitObjectWithTagBoss::lv3)
            .field("lv4", &PoolWhenHitObjectWithTagBoss::lv4);
    }

protected:
    void onContact(engine::Collider2D& other) override;

private:
    void DoLives(int lives);
    void BossDie();
};

}  // namespace game

#pragma once
// The boss of the boss world: four lives, hurt only through PoolWhenHitObjectWithTagBoss on
// its body. It hunts the freed figure while that one runs and only chases on its last life;
// otherwise it chases the player, locks on within reach, holds, charges and starts over.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class MoveToPlayerPositionBoss1_2 : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MoveToPlayerPositionBoss1_2";
    static constexpr double kChargeEnd = 1.1;  // seconds from the last chase to a new lock-on

    float moveUnitsPerSecond = 5;
    bool chk = false;  // charge phase
    int lives = 4;
    engine::Ref<engine::SceneObject> _cager;  // the caged figure, found by its tag
    engine::Ref<engine::SceneObject> objectopool;
    engine::Vec3 aa2;  // the charge vector: boss to player in the last chasing frame
    double tm = 0;     // game time of the last chasing frame

    static void describe(engine::Settings<MoveToPlayerPositionBoss1_2>& s) {
        s.field("moveUnitsPerSecond", &MoveToPlayerPositionBoss1_2::moveUnitsPerSecond)
            .range(0, 1000)
            .field("lives", &MoveToPlayerPositionBoss1_2::lives)
            .range(0, 4)
            .field("objectopool", &MoveToPlayerPositionBoss1_2::objectopool);
    }

    void Refresh();
    void Die();

protected:
    void onCreate() override;
    void onFrame() override;

private:
    engine::Ref<engine::SceneObject> _player;
};

}  // namespace game

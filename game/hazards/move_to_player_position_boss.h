#pragma once
// The visiting boss of the ordinary worlds: chases the player, locks on within reach, holds
// still for a moment, then charges along its last chase direction at triple speed, and leaves
// a few seconds after locking on. The wave spawner brings it back with Refresh().
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

// The shared moves of both bosses. `speed` is the frame's step in world units.
struct BossMoves {
    static constexpr float kLockDistance = 3.7f;
    static constexpr double kHold = 0.3;       // still after locking on, seconds
    static constexpr float kChargeFactor = 3;  // charge speed over chase speed
    // Towards `here` + 99 × `aa2` at charge speed.
    static engine::Vec3 chargeStep(engine::Vec3 here, engine::Vec3 aa2, float speed);
    // moveUnitsPerSecond × scaled frame step × the game-speed factor.
    static float step(float moveUnitsPerSecond);
};

class MoveToPlayerPositionBoss : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MoveToPlayerPositionBoss";
    static constexpr double kStay = 5;  // seconds from lock-on until it leaves

    float moveUnitsPerSecond = 5;
    bool chk = false;  // locked on: charging
    engine::Ref<engine::SceneObject> objectopool;
    engine::Vec3 aa2;  // the charge vector: boss to player in the last chasing frame
    double tm = 0;     // game time of the last chasing frame

    static void describe(engine::Settings<MoveToPlayerPositionBoss>& s) {
        s.field("moveUnitsPerSecond", &MoveToPlayerPositionBoss::moveUnitsPerSecond)
            .range(0, 1000)
            .field("objectopool", &MoveToPlayerPositionBoss::objectopool);
    }

    // Back to the chase: finds the player again and forgets the lock-on.
    void Refresh();
    void Die();

protected:
    void onCreate() override;
    void onFrame() override;

private:
    engine::Ref<engine::SceneObject> _player;
};

}  // namespace game

#pragma once
// A spike: when fired it is aimed at where the player is at that moment, turned by an offset,
// and flies straight on at constant speed until something gives it back to the pool. Fired
// after the player is gone, it stays where it is.
//
// A spike starts on top of the one who fired it and knows who that was (`firedBy`), so that
// the shooter's own hit rule can let its own spikes pass.
#include <vector>

#include "engine/core/math.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class ShootPlayerSpike : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ShootPlayerSpike";

    float moveUnitsPerSecond = 10;
    engine::Ref<engine::SceneObject> objectToPool;   // the spike's root object
    std::vector<engine::AudioClip> onHitAudioClips;  // one is played when it is fired
    engine::Vec3 _playerPos;                         // the player's position when fired
    engine::Ref<engine::SceneObject> firedBy;        // the shooter; none until fired

    static void describe(engine::Settings<ShootPlayerSpike>& s) {
        s.field("moveUnitsPerSecond", &ShootPlayerSpike::moveUnitsPerSecond)
            .range(0, 1000)
            .field("objectToPool", &ShootPlayerSpike::objectToPool)
            .field("onHitAudioClips", &ShootPlayerSpike::onHitAudioClips);
    }

    // Aims at the player turned by `dir` degrees counter-clockwise and launches.
    void SetAng(float dir);
    // Gives objectToPool back to the pool.
    void Die();

    // Takes a spike of `spikePref`'s kind from the pool, puts it on `shooter` and fires it with
    // the offset `dir`: how the shooters fire each shot.
    static void fire(const engine::Ref<engine::SceneObject>& spikePref,
                     engine::SceneObject& shooter, float dir);

    // v turned by `angle` degrees counter-clockwise.
    static engine::Vec2 RotateVector(engine::Vec2 v, float angle);
    // Degrees between the x axis and vec2 - vec1, negative when vec2 lies below vec1.
    static float AngleBetweenVector2(engine::Vec2 vec1, engine::Vec2 vec2);

protected:
    void onCreate() override;
    // Given back: the next shot is someone else's until it is fired again.
    void onDisable() override { firedBy = nullptr; }
    void onFrame() override;

private:
    engine::Vec3 moveDirection;  // not normalised: only its direction counts
    engine::Ref<engine::SceneObject> _player;
};

}  // namespace game

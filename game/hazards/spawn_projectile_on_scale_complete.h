#pragma once
// Launchers: objects that grow, fire once grown, shrink away once their (last) projectile has
// grown and been launched, and then go back to the pool. The single launcher sends one
// projectile `delay` seconds after it has grown; the ring launcher sends a ring of them, one
// every `delay` seconds, each in the next slot clockwise from a random first slot.
//
// Projectiles come from the pool by their template's name and show a blade or a mace, half and
// half. The waits are kept as a due time checked each frame rather than as routines, so a
// launch allocates nothing; like a routine's wait, one ends in the first later frame whose game
// time has reached it, and stands still while the time scale is 0.
#include <cstdint>
#include <optional>

#include "engine/core/math.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/hazards/scale.h"

namespace game {

class ApplyForceOnScaleComplete;

// What both launchers share: the projectile's template, the shrink and the give-back.
class ScaleLauncher : public engine::Component {
public:
    engine::Ref<engine::SceneObject> projectilePrefab;  // its name is the pool key
    float scaleDownSpeed = 0;
    engine::Ref<engine::SceneObject> objectToPool;  // given back once shrunk
    float delay = 0.5f;
    engine::AudioClip clipOnProjectileSpawn;

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    // The handler on the launcher's own completion.
    virtual void SpawnObject() = 0;
    // The wait in progress ended.
    virtual void waited() = 0;
    virtual void projectileGrown() = 0;

    // A pooled projectile, active, at the launcher, with a blade or a mace (the first sprite
    // on a draw of 0); none when the pool cannot give one.
    engine::SceneObject* takeProjectile(bool maceFirst);
    void startWait(float seconds);
    // Listens for `projectile` to finish growing, instead of the one before.
    void watchProjectile(engine::SceneObject& projectile);
    void RemoveProjectileScaleListener();
    void startShrinking();
    void playClip() const;

    engine::Ref<Scale> _scale;
    engine::Ref<Scale> _projectileScale;
    std::optional<AnyScaler> _scaleDown;

private:
    void onProjectileGrown() { projectileGrown(); }

    engine::Sprite _blade;
    engine::Sprite _mace;
    bool _waiting = false;
    double _waitUntil = 0;
    std::uint64_t _waitFrame = 0;  // the frame the wait began in, which never ends it
};

class SpawnProjectileOnScaleComplete : public ScaleLauncher {
public:
    static constexpr std::string_view kTypeName = "SpawnProjectileOnScaleComplete";

    static void describe(engine::Settings<SpawnProjectileOnScaleComplete>& s) {
        s.field("projectilePrefab", &SpawnProjectileOnScaleComplete::projectilePrefab)
            .field("scaleDownSpeed", &SpawnProjectileOnScaleComplete::scaleDownSpeed)
            .range(0, 1000)
            .field("objectToPool", &SpawnProjectileOnScaleComplete::objectToPool)
            .field("delay", &SpawnProjectileOnScaleComplete::delay)
            .range(0, 3600)
            .field("clipOnProjectileSpawn", &SpawnProjectileOnScaleComplete::clipOnProjectileSpawn)
            .needs<Scale>();
    }

protected:
    void SpawnObject() override { startWait(delay); }
    void waited() override;
    // Its projectile is launched: the sound, then the launcher shrinks.
    void projectileGrown() override;
};

class Spawn360ProjectilesOnScaleComplete : public ScaleLauncher {
public:
    static constexpr std::string_view kTypeName = "Spawn360ProjectilesOnScaleComplete";
    engine::Vec2 numToSpawnMinMax{4, 9};

    static void describe(engine::Settings<Spawn360ProjectilesOnScaleComplete>& s) {
        s.field("projectilePrefab", &Spawn360ProjectilesOnScaleComplete::projectilePrefab)
            .field("numToSpawnMinMax", &Spawn360ProjectilesOnScaleComplete::numToSpawnMinMax)
            .range(0, 360)
            .field("objectToPool", &Spawn360ProjectilesOnScaleComplete::objectToPool)
            .field("delay", &Spawn360ProjectilesOnScaleComplete::delay)
            .range(0, 3600)
            .field("scaleDownSpeed", &Spawn360ProjectilesOnScaleComplete::scaleDownSpeed)
            .range(0, 1000)
            .field("clipOnProjectileSpawn",
                   &Spawn360ProjectilesOnScaleComplete::clipOnProjectileSpawn)
            .needs<Scale>();
    }

protected:
    void onEnable() override;
    void SpawnObject() override;
    void waited() override;
    void projectileGrown() override { startShrinking(); }

private:
    // Sends projectile number `_sent` of the ring and waits `delay` after it.
    void sendNext();
    int GetNextIndex();

    int _angleToAdd = 0;
    int _numToSpawn = 0;
    int _currentIndex = -1;
    int _sent = 0;  // projectiles of the current ring sent so far
};

}  // namespace game

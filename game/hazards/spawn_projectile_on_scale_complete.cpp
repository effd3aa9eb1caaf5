/*
 * Runs a launcher from its own growth to its return to the pool. Completion of its Scale calls
 * SpawnObject, and onFrame then drives both the timed waits and the shrink. The single launcher
 * waits before its one projectile; the ring sends the first at once and uses a wait between the
 * rest. Growth of the watched projectile starts the shrink, whose end pools objectToPool.
 */
#include "game/hazards/spawn_projectile_on_scale_complete.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/placement.h"
#include "game/audio/music_audio_player.h"
#include "game/core/object_pool.h"
#include "game/hazards/apply_force_on_scale_complete.h"

namespace game {

void ScaleLauncher::onCreate() {
    _scale = findComponent<Scale>();
    if (_scale) listen(_scale->onScaleComplete, &ScaleLauncher::SpawnObject);
    // Loaded once here: a launch only hands the shared pictures on.
    _blade = engine::resources::loadSprite("Enemy/blade_");
    _mace = engine::resources::loadSprite("Enemy/Mace");
}

void ScaleLauncher::onEnable() {
    _scaleDown.reset();
    _waiting = false;
}

void ScaleLauncher::onDisable() {
    // The watched projectile can outlive this enable period; still listening, the launcher would
    // be told to shrink after it was switched off.
    RemoveProjectileScaleListener();
    _waiting = false;  // a deactivated launcher's sequence ends with it
}

void ScaleLauncher::startWait(float seconds) {
    engine::Clock& clock = engine::clock();
    _waiting = true;
    _waitUntil = clock.time() + seconds;
    _waitFrame = clock.frame();
}

void ScaleLauncher::onFrame() {
    engine::Clock& clock = engine::clock();
    // With a delay of 0 the time test passes at once, so the frame test is what keeps a ring's
    // projectiles in separate frames.
    if (_waiting && clock.frame() != _waitFrame && clock.time() >= _waitUntil) {
        // Cleared before the call, since waited() may start the next wait, which clearing
        // afterwards would cancel.
        _waiting = false;
        waited();
    }
    if (!_scaleDown) return;
    if (!_scaleDown->IsComplete()) {
        _scaleDown->Scale();
        return;
    }
    _scaleDown.reset();  // once: objectToPool may be another object than this one
    if (objectToPool && !ObjectPool::IsDestroyed())
        ObjectPool::instance()->PoolObject(*objectToPool);
}

engine::SceneObject* ScaleLauncher::takeProjectile(bool maceFirst) {
    if (!projectilePrefab || ObjectPool::IsDestroyed()) return nullptr;
    engine::Ref<engine::SceneObject> p =
        ObjectPool::instance()->GetObjectForType(projectilePrefab->name(), false);
    if (!p) return nullptr;
    p->setActive(true);
    p->placement().setPosition(placement().position());
    if (auto renderer = p->findComponentInChildren<engine::SpriteRenderer>()) {
        const bool other = engine::random().rangeInt(0, 1) == 1;
        // With maceFirst a draw of 0 gives the mace and 1 the blade; without it, the reverse.
        renderer->sprite = (maceFirst != other) ? _mace : _blade;
    }
    return p.get();
}

void ScaleLauncher::watchProjectile(engine::SceneObject& projectile) {
    // Only one projectile is watched at a time, so an earlier one cannot start the shrink too.
    RemoveProjectileScaleListener();
    _projectileScale = projectile.findComponentInChildren<Scale>();
    if (_projectileScale)
        _projectileScale->onScaleComplete.add(this, &ScaleLauncher::onProjectileGrown);
}

void ScaleLauncher::RemoveProjectileScaleListener() {
    if (_projectileScale)
        _projectileScale->onScaleComplete.remove(this, &ScaleLauncher::onProjectileGrown);
    _projectileScale = {};
}

void ScaleLauncher::startShrinking() {
    // Starts from the present local scale, and a speed of 2 takes about half a second.
    _scaleDown = ScalerFactory().Make(
        Scale::ScaleType::Down, ScaleData(placement(), placement().localScale(), scaleDownSpeed));
}

void ScaleLauncher::playClip() const {
    if (clipOnProjectileSpawn) MusicAudioPlayer::instance()->PlayOneShot(clipOnProjectileSpawn);
}

void SpawnProjectileOnScaleComplete::waited() {
    if (engine::SceneObject* p = takeProjectile(false)) watchProjectile(*p);
}

void SpawnProjectileOnScaleComplete::projectileGrown() {
    playClip();
    startShrinking();
}

void Spawn360ProjectilesOnScaleComplete::onEnable() {
    ScaleLauncher::onEnable();
    _currentIndex = -1;
    _sent = 0;
    // The cast drops the fraction: a draw of 8.7 from 4 to 9 makes 8 projectiles.
    _numToSpawn = static_cast<int>(engine::random().range(numToSpawnMinMax.x, numToSpawnMinMax.y));
    // Whole degrees: 7 projectiles stand 51 apart, leaving 54 between the last slot and the first.
    _angleToAdd = _numToSpawn > 0 ? 360 / _numToSpawn : 0;
}

void Spawn360ProjectilesOnScaleComplete::SpawnObject() {
    _sent = 0;
    sendNext();
}

void Spawn360ProjectilesOnScaleComplete::waited() {
    if (_sent < _numToSpawn) sendNext();
}

// Called only past sendNext's count check, so the modulo never divides by zero. With 5 to send and
// a first draw of 3, the slots run 3, 4, 0, 1, 2.
int Spawn360ProjectilesOnScaleComplete::GetNextIndex() {
    // The first slot may be _numToSpawn itself, which points the same way as slot 0.
    if (_currentIndex == -1)
        _currentIndex = engine::random().rangeInt(0, _numToSpawn);
    else
        _currentIndex = (_currentIndex + 1) % _numToSpawn;
    return _currentIndex;
}

void Spawn360ProjectilesOnScaleComplete::sendNext() {
    if (_sent >= _numToSpawn) return;  // a ring of none sends nothing and never shrinks
    const bool last = _sent == _numToSpawn - 1;
    // Counted before the take, so a projectile the pool cannot give still uses up its turn and the
    // ring comes to an end.
    ++_sent;
    if (engine::SceneObject* p = takeProjectile(true)) {
        // Four projectiles give 90 degrees a slot, so slot 1 points along (1, 0), to the right.
        const float a = float(_angleToAdd * GetNextIndex()) * (3.14159265358979f / 180.0f);
        // 0 degrees points straight up; angles turn clockwise.
        if (auto force = p->findComponent<ApplyForceOnScaleComplete>())
            force->direction = {engine::math::sin(a), engine::math::cos(a)};
        if (last) watchProjectile(*p);
    }
    playClip();
    // Also runs after the last projectile; waited() then finds the ring full and sends nothing.
    startWait(delay);
}

}  // namespace game

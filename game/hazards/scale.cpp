#include "game/hazards/scale.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/placement.h"

namespace game {
namespace {

// Progress past the end (a long frame) still lands exactly on the end point.
engine::Vec3 between(engine::Vec3 from, engine::Vec3 to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return from + (to - from) * t;
}

}  // namespace

void ScaleUp::Scale() {
    _scaleData.currentScale += _scaleData.speed * engine::clock().step();
    _scaleData.owner->setLocalScale(
        between(engine::Vec3{}, _scaleData.initialScale, _scaleData.currentScale));
}

void ScaleDown::Scale() {
    _scaleData.currentScale += _scaleData.speed * engine::clock().step();
    _scaleData.owner->setLocalScale(
        between(_scaleData.initialScale, engine::Vec3{}, _scaleData.currentScale));
}

void Scale::onCreate() {
    _scaleToScreenSize = findComponent<ScaleToScreenSize>();
}

void Scale::onEnable() {
    _completeActionRaised = false;
    // The full width always against the view's width, whatever the fitting's own setting.
    engine::Vec2 size = _scaleToScreenSize->Simulate(false);
    _scaler =
        ScalerFactory().Make(scaleType, ScaleData(placement(), {size.x, size.y, 0}, scaleSpeed));
}

void Scale::onFrame() {
    if (!_scaler) return;
    if (!_scaler->IsComplete()) {
        _scaler->Scale();
        return;
    }
    if (_completeActionRaised) return;
    onScaleComplete.raise();
    _completeActionRaised = true;
}

}  // namespace game

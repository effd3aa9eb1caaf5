#include "app/autopilot.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"

namespace app {
namespace {

// What the character should keep away from: the tags of every hazard of the game.
constexpr const char* kHazardTags[] = {"EnemiesTag", "Projectile", "Projectile2",
                                       "Bullet",     "Obstacle",   "CageItFly"};
constexpr float kAwareness = 2.5f;      // world units: hazards farther away are ignored
constexpr float kEdgeMargin = 0.8f;     // world units from the view's edge
constexpr float kFullStep = 8.0f;       // pixels a frame: full speed
constexpr float kRestStep = 0.3f;       // pixels a frame: inside the steering's dead zone
constexpr float kFingerMargin = 40.0f;  // pixels: re-place the finger before it leaves the screen

}  // namespace

engine::Vec2 Autopilot::wantedDirection(engine::Vec2 at, const std::vector<engine::Vec2>& hazards,
                                        engine::Vec2 halfView) {
    engine::Vec2 push;
    for (engine::Vec2 h : hazards) {
        engine::Vec2 away = at - h;
        float d = away.length();
        if (d > kAwareness || d < 1e-4f) continue;
        push += away.normalized() * ((kAwareness - d) / kAwareness);
    }
    // Walls push back, so dodging never pins the character in a corner.
    auto edge = [](float p, float half) {
        float room = half - kEdgeMargin;
        if (p > room) return -(p - room);
        if (p < -room) return -(p + room);
        return 0.0f;
    };
    push += engine::Vec2{edge(at.x, halfView.x), edge(at.y, halfView.y)} * 2.0f;
    return push.length() < 0.05f ? engine::Vec2{} : push.normalized();
}

void Autopilot::endFrame(engine::Engine& engine) {
    engine::Input& input = engine.system<engine::Input>();
    if (engine.clock().timeScale() == 0) return;  // paused or over: leave the finger resting
    auto player = engine.findObjectWithTag("Player");
    auto camera = engine::Camera::main();
    if (!player || !camera) {
        if (finger_) input.release();
        finger_.reset();
        return;
    }
    hazards_.clear();
    for (const char* tag : kHazardTags)
        engine.forEachObjectWithTag(tag, [&](engine::SceneObject& o) {
            hazards_.push_back(o.placement().position().xy());
        });
    engine::Vec2 want =
        wantedDirection(player->placement().position().xy(), hazards_, camera->halfExtents());

    engine::Screen& screen = engine.service<engine::Screen>();
    engine::Vec2 centre{float(screen.width()) / 2, float(screen.height()) / 2};
    if (!finger_) {
        finger_ = centre;
        input.press(*finger_);
        return;
    }
    // Nothing to dodge: steps inside the steering's dead zone, to and fro, bring it to rest.
    restLeft_ = !restLeft_;
    engine::Vec2 step = want.lengthSquared() > 0
                            ? want * kFullStep
                            : engine::Vec2{restLeft_ ? -kRestStep : kRestStep, 0};
    engine::Vec2 next = *finger_ + step;
    bool outside = next.x < kFingerMargin || next.y < kFingerMargin ||
                   next.x > float(screen.width()) - kFingerMargin ||
                   next.y > float(screen.height()) - kFingerMargin;
    if (outside) {
        // Lift and put the finger down again in the middle; the character coasts meanwhile.
        input.release();
        finger_.reset();
        return;
    }
    finger_ = next;
    input.move(*finger_);
}

}  // namespace app

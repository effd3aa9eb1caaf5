#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/placement.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_button.h"
#include "game/core/tags.h"
#include "game/player/move_to_touch_position.h"
#include "game/run/game_state_controller.h"

namespace app {
namespace {

using engine::Vec2;

// The pickups' templates; pickups carry no tag of their own.
constexpr std::string_view kPickupNames[] = {"Coin",   "Life",   "ShieldToken",
                                             "Freeze", "Bronze", "Box"};

// The character's steering: a drag of d pixels in a frame moves it at d / kPixelsPerSpeed
// units a second, up to kTopSpeed; drags under kStandStill units a second leave it standing.
using Steering = game::MoveToTouchPosition;
constexpr float kPixelsPerSpeed = Steering::kStepDivisor;
constexpr float kTopSpeed = Steering::kSpeedCap;
constexpr float kStandStill = Steering::kDeadZone;
constexpr float kRestStep = 0.3f;       // pixels: to and fro inside the dead zone
constexpr float kFingerMargin = 40.0f;  // pixels: re-place the finger before it leaves the screen

// Planning.
constexpr float kHorizon = 1.6f;  // seconds looked ahead
constexpr float kTick = 0.1f;     // seconds between looks along a plan
constexpr int kDirections = 16;
constexpr float kSpeeds[] = {kTopSpeed, kTopSpeed * 0.45f};
constexpr float kHolds[] = {0.15f, 0.4f, 0.8f, kHorizon};  // seconds before a plan stops
constexpr float kAfterwards = 1.6f;  // seconds of standing looked at after a plan ends
constexpr float kAfterTick = 0.2f;
constexpr float kAfterWeight = 0.05f;
constexpr float kHit = 100.0f;            // cost of touching a hazard
constexpr float kNearMiss = 10.0f;        // cost of grazing one, at most
constexpr float kClearance = 0.3f;        // units kept from a hazard now...
constexpr float kClearanceGrowth = 0.3f;  // ...and more per second ahead, as guesses drift
constexpr float kEdgeRoom = 0.7f;         // units from the view's edge where it starts to cost
constexpr float kEdgeCost = 4.0f;
constexpr float kPickupCost = 1.0f;  // per unit still to go, per second to get there
constexpr float kChange = 0.4f;      // cost of a full turn-about, against dithering
constexpr float kTeleport = 1.0f;    // units in a frame: a pooled object put somewhere new

// The boss world, by what it shows: a key, cages it opens, and projectiles that hurt the boss.
constexpr float kBossRadius = 0.45f;  // an enemy this big is the boss
constexpr float kCarried = 0.6f;      // units: a taken key stays this near the character
constexpr float kWaiting = 0.3f;      // units a second: a projectile this slow is not launched
constexpr float kLureBehind = 2.6f;   // units from the boss, away from the projectile...
constexpr float kLureLeast = 1.8f;    // ...or as little as this where the view ends sooner

// How far `q` (a circle of `radius`) is from `b`'s outline; below zero when they overlap.
float gap(Vec2 q, float radius, const Autopilot::Body& b, Vec2 centre) {
    if (b.radius > 0) return (q - centre).length() - b.radius - radius;
    float dx = std::max(std::fabs(q.x - centre.x) - b.halfSize.x, 0.0f);
    float dy = std::max(std::fabs(q.y - centre.y) - b.halfSize.y, 0.0f);
    return std::sqrt(dx * dx + dy * dy) - radius;
}

// How much it costs to stand at `q` at `t` seconds from now.
float danger(Vec2 q, float radius, float t, const std::vector<Autopilot::Body>& hazards,
             Vec2 halfView) {
    float cost = 0;
    float clearance = kClearance + kClearanceGrowth * t;
    for (const Autopilot::Body& h : hazards) {
        float d = gap(q, radius, h, h.centre + h.velocity * t);
        if (d < 0)
            cost += kHit;
        else if (d < clearance) {
            float k = (clearance - d) / clearance;
            cost += kNearMiss * k * k;
        }
    }
    // Edges: the character is held inside the view, so a hazard there cannot be got round;
    // corners cost the most, being near two edges at once.
    auto edge = [](float p, float half) {
        float over = std::fabs(p) - (half - kEdgeRoom);
        return over > 0 ? (over / kEdgeRoom) * (over / kEdgeRoom) : 0.0f;
    };
    cost += kEdgeCost * (edge(q.x, halfView.x) + edge(q.y, halfView.y));
    return cost;
}

Vec2 clampToView(Vec2 q, Vec2 halfView) {
    return {std::clamp(q.x, -halfView.x, halfView.x), std::clamp(q.y, -halfView.y, halfView.y)};
}

// One plan: go at `velocity` for `hold` seconds, then stand.
float score(Vec2 at, float radius, Vec2 velocity, float hold,
            const std::vector<Autopilot::Body>& hazards, const Autopilot::Body* pickup,
            Vec2 halfView, Vec2 lastVelocity) {
    float cost = 0;
    float toPickup = pickup ? (pickup->centre - at).length() + kHorizon : 0;
    Vec2 q = at;
    for (float t = kTick; t <= kHorizon + 1e-4f; t += kTick) {
        float moving = std::clamp(hold - (t - kTick), 0.0f, kTick);
        q = clampToView(q + velocity * moving, halfView);
        // Sooner matters more: there is time to re-plan what lies far ahead.
        float weight = 1.0f / (1.0f + 1.5f * t);
        cost += weight * danger(q, radius, t, hazards, halfView);
        if (pickup) toPickup = std::min(toPickup, gap(q, radius, *pickup, pickup->centre) + t);
    }
    // Then stand where the plan ends a while longer: fleeing ahead of a wall only puts off
    // meeting it, while standing in its gap lets it pass.
    for (float t = kHorizon + kAfterTick; t <= kHorizon + kAfterwards + 1e-4f; t += kAfterTick)
        cost += kAfterWeight * danger(q, radius, t, hazards, halfView);
    cost += kPickupCost * toPickup;
    cost += kChange * (velocity - lastVelocity).length() / kTopSpeed;
    return cost;
}

}  // namespace

Vec2 Autopilot::plan(Vec2 at, float radius, const std::vector<Body>& hazards, const Body* pickup,
                     Vec2 halfView, Vec2 lastVelocity) {
    Vec2 best;
    float bestCost = score(at, radius, {}, 0, hazards, pickup, halfView, lastVelocity);
    for (int i = 0; i < kDirections; ++i) {
        float a = 2.0f * 3.14159265f * float(i) / kDirections;
        Vec2 dir{engine::math::cos(a), engine::math::sin(a)};
        for (float speed : kSpeeds)
            for (float hold : kHolds) {
                float cost =
                    score(at, radius, dir * speed, hold, hazards, pickup, halfView, lastVelocity);
                // Ties go to standing or the earlier plan, so an empty view keeps it still.
                if (cost < bestCost - 1e-4f) {
                    bestCost = cost;
                    best = dir * speed;
                }
            }
    }
    return best;
}

std::optional<Vec2> Autopilot::lurePoint(Vec2 boss, Vec2 shot, Vec2 halfView) {
    Vec2 away = boss - shot;
    float length = away.length();
    if (length < 1e-3f) return std::nullopt;
    away = away / length;
    // Along the ray from the boss away from the projectile, as far as the view allows.
    Vec2 room = halfView - Vec2{kEdgeRoom, kEdgeRoom};
    float reach = kLureBehind;
    auto limit = [&](float p, float d, float half) {
        if (d > 1e-4f) reach = std::min(reach, (half - p) / d);
        if (d < -1e-4f) reach = std::min(reach, (-half - p) / d);
    };
    limit(boss.x, away.x, room.x);
    limit(boss.y, away.y, room.y);
    if (reach < kLureLeast) return std::nullopt;
    return boss + away * reach;
}

std::optional<Autopilot::Body> Autopilot::bossWorldGoal(engine::Engine& engine, Vec2 at,
                                                        Vec2 halfView) {
    if (biggest_) {
        std::optional<Vec2> best;
        for (Vec2 shot : waitingShots_) {
            std::optional<Vec2> spot = lurePoint(biggest_->centre, shot, halfView);
            if (spot && (!best || (*spot - at).length() < (*best - at).length())) best = spot;
        }
        if (best) return Body{*best, {}, {}, 0.1f};
    }
    auto key = engine.findObjectWithTag(game::tags::kKey);
    if (!key) return std::nullopt;
    auto sprite = key->findComponent<engine::SpriteRenderer>();
    if (sprite && !sprite->enabled()) {  // hidden: nothing to take
        keyCarried_ = false;
        return std::nullopt;
    }
    // A free key lies still; a taken one follows the character (and rests beside it).
    Vec2 keyAt = key->placement().position().xy();
    Vec2 moved = keyAt - keyBefore_;
    keyBefore_ = keyAt;
    bool follows = moved.length() > 1e-4f && moved.length() < kTeleport;
    keyCarried_ = follows || (keyCarried_ && (keyAt - at).length() < kCarried);
    if (!keyCarried_) {
        // Each opened cage lets a cager in: another is only asked for once none hunts.
        if (cagersSeen_ > 0) return std::nullopt;
        return Body{keyAt, {}, {}, 0.2f};
    }
    // Carried: to the nearest cage.
    std::optional<Body> cage;
    engine.forEachObjectWithTag(game::tags::kCage, [&](engine::SceneObject& o) {
        Vec2 c = o.placement().position().xy();
        if (!cage || (c - at).length() < (cage->centre - at).length()) cage = Body{c, {}, {}, 0.2f};
    });
    return cage;
}

Autopilot::Autopilot(engine::Engine&) {
    hazards_.reserve(64);
    seen_.reserve(64);
    seenBefore_.reserve(64);
    waitingShots_.reserve(16);
}

// Adds the colliders of `o` to this frame's hazards, moving at the speed `o` moved since the
// last frame.
void Autopilot::see(engine::SceneObject& o, float step, std::string_view tag) {
    const engine::Placement& place = o.placement();
    Vec2 at = place.position().xy();
    Vec2 velocity;
    for (const Seen& s : seenBefore_) {
        if (s.id != o.instanceId()) continue;
        Vec2 moved = at - s.position;
        if (step > 0 && moved.length() < kTeleport) velocity = (moved / step + s.velocity) * 0.5f;
        break;
    }
    seen_.push_back({o.instanceId(), at, velocity});

    std::size_t before = hazards_.size();
    float turn = place.rotation();
    engine::Vec3 scale = place.worldScale();
    o.forEachComponent<engine::Collider2D>([&](engine::Collider2D& c) {
        if (!c.enabled()) return;
        engine::ColliderShape s = c.shape(scale);
        Body b;
        b.centre = at + engine::rotateDeg(s.center, turn);
        b.velocity = velocity;
        if (s.kind == engine::ColliderShape::Kind::Circle) {
            b.radius = s.radius;
        } else if (s.kind == engine::ColliderShape::Kind::Box) {
            // A turned box as the upright box around it.
            float r = engine::degToRad(turn), cs = std::fabs(engine::math::cos(r)),
                  sn = std::fabs(engine::math::sin(r));
            b.halfSize = {cs * s.halfSize.x + sn * s.halfSize.y,
                          sn * s.halfSize.x + cs * s.halfSize.y};
        } else {
            return;
        }
        hazards_.push_back(b);
    });
    // Something tagged as a hazard but without a shape still hurts: give it a small one.
    if (hazards_.size() == before) hazards_.push_back({at, velocity, {}, 0.25f});

    if (tag == game::tags::kBossHurting && velocity.length() < kWaiting)
        waitingShots_.push_back(at);
    if (tag == game::tags::kCager) ++cagersSeen_;
    if (tag == game::tags::kEnemy)
        for (std::size_t i = before; i < hazards_.size(); ++i)
            if (hazards_[i].radius >= kBossRadius &&
                (!biggest_ || hazards_[i].radius > biggest_->radius))
                biggest_ = hazards_[i];
}

// The pickup in play, kept while it stays in play; looked for again a few times a second.
void Autopilot::findPickup(engine::Engine& engine) {
    if (pickup_ && pickup_->activeInHierarchy()) return;
    pickup_ = {};
    if (pickupSearchIn_-- > 0) return;
    pickupSearchIn_ = 6;
    engine.forEachObjectWithTag(engine::SceneObject::kUntagged, [&](engine::SceneObject& o) {
        if (pickup_ || o.parent()) return;
        for (std::string_view name : kPickupNames)
            if (o.name() == name && o.findComponent<engine::Collider2D>()) {
                pickup_ = engine::Ref<engine::SceneObject>(&o);
                return;
            }
    });
}

// A frame to lift the finger, one to press the button, one to lift it: the button clicks.
void Autopilot::restartFromPanel(engine::Engine& engine) {
    engine::Input& input = engine.system<engine::Input>();
    if (onRestart_ || finger_) {
        input.release();
        finger_.reset();
        onRestart_ = false;
        return;
    }
    auto controller = game::GameStateController::instance();
    if (!controller || !controller->isGameOver() || !controller->gameOverUI ||
        !controller->gameOverUI->activeInHierarchy())
        return;
    engine::SceneObject* button = controller->gameOverUI->findChild("RestartButton");
    auto ui = button ? button->findComponent<engine::UIButton>() : nullptr;
    if (!ui || !ui->acceptsTouches()) return;
    if (auto rect = ui->rectPixels(engine::Camera::main().get())) {
        input.press(rect->centre());
        onRestart_ = true;
    }
}

void Autopilot::endFrame(engine::Engine& engine) {
    engine::Input& input = engine.system<engine::Input>();
    if (engine.clock().timeScale() == 0) {  // paused or over: leave the finger resting
        if (restarts_) restartFromPanel(engine);
        return;
    }
    auto player = engine.findObjectWithTag(game::tags::kPlayer);
    auto camera = engine::Camera::main();
    // Without a character there is nothing to steer; a touch the game no longer sees (a screen
    // laid over the last run's end took it) steers nothing either. Either way, lift the finger,
    // as a player would, and put it down afresh when there is something to steer.
    if (!player || !camera || (finger_ && input.touchCount() == 0)) {
        if (finger_) input.release();
        finger_.reset();
        return;
    }

    float step = engine.clock().step();
    std::swap(seen_, seenBefore_);
    seen_.clear();
    hazards_.clear();
    waitingShots_.clear();
    biggest_.reset();
    cagersSeen_ = 0;
    for (std::string_view tag : game::tags::kHazards)
        engine.forEachObjectWithTag(tag, [&](engine::SceneObject& o) { see(o, step, tag); });

    Vec2 at = player->placement().position().xy();
    findPickup(engine);
    std::optional<Body> pickup = bossWorldGoal(engine, at, camera->halfExtents());
    if (!pickup && pickup_) {
        pickup = Body{pickup_->placement().position().xy(), {}, {}, 0.17f};
        if (auto c = pickup_->findComponent<engine::Collider2D>()) {
            engine::ColliderShape s = c->shape(pickup_->placement().worldScale());
            if (s.kind == engine::ColliderShape::Kind::Circle) pickup->radius = s.radius;
        }
    }

    float radius = 0.24f;
    if (auto c = player->findComponent<engine::Collider2D>()) {
        engine::ColliderShape s = c->shape(player->placement().worldScale());
        if (s.kind == engine::ColliderShape::Kind::Circle) radius = s.radius;
    }
    Vec2 want = plan(at, radius, hazards_, pickup ? &*pickup : nullptr, camera->halfExtents(),
                     lastVelocity_);
    bool standing = want.length() <= kStandStill;
    lastVelocity_ = standing ? Vec2{} : want;

    engine::Screen& screen = engine.service<engine::Screen>();
    Vec2 centre{float(screen.width()) / 2, float(screen.height()) / 2};
    if (!finger_) {
        finger_ = centre;
        input.press(*finger_);
        return;
    }
    // Standing: steps inside the steering's dead zone, to and fro, bring it to rest.
    restLeft_ = !restLeft_;
    Vec2 drag = standing ? Vec2{restLeft_ ? -kRestStep : kRestStep, 0} : want * kPixelsPerSpeed;
    Vec2 next = *finger_ + drag;
    bool outside = next.x < kFingerMargin || next.y < kFingerMargin ||
                   next.x > float(screen.width()) - kFingerMargin ||
                   next.y > float(screen.height()) - kFingerMargin;
    // Lift and put the finger down again in the middle: while standing that costs nothing,
    // otherwise the character coasts on for the two frames it takes.
    bool farOut = (next - centre).length() > float(std::min(screen.width(), screen.height())) / 4;
    if (outside || (standing && farOut)) {
        input.release();
        finger_.reset();
        return;
    }
    finger_ = next;
    input.move(*finger_);
}

}  // namespace app

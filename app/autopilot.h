#pragma once
// --autoplay: a bot that plays as a player's finger would. It keeps a touch down and drags it
// each frame by the step that gives the character the velocity it wants, one frame later, so
// the game cannot tell it from a finger.
//
// Each frame it sees every hazard by its collider (box or circle, where it is and how it moved
// since the last frame) and the pickup in play, then tries a fan of short plans (a direction,
// a speed and how long to keep it before stopping) over the next second and a half, scoring
// each by how close it comes to the hazards' predicted shapes, to the view's edges, and how
// soon it reaches the pickup. A wall's gap is found that way: the plans through the pieces
// score badly, the ones through the gap do not.
//
// In the boss world it also heads for what that world asks of a player, instead of the pickup:
// the key while it shows, lies free and no cager let in by an earlier cage hunts; the nearest
// cage while the key follows the character; and, whenever a projectile that hurts the boss
// waits to be launched, the spot beyond the boss from it, so that the boss stands between the
// two when the projectile flies at the character (a charge then runs along the same line).
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/handle.h"
#include "engine/system.h"

namespace engine {
class SceneObject;
}

namespace app {

class Autopilot : public engine::System {
public:
    // One thing in play as the bot sees it, in world units.
    struct Body {
        engine::Vec2 centre;
        engine::Vec2 velocity;  // per second
        engine::Vec2 halfSize;  // a box's; zero for a circle
        float radius = 0;       // a circle's
    };

    explicit Autopilot(engine::Engine&);
    void endFrame(engine::Engine& engine) override;
    // After each run's end, tap the game-over panel's restart button as a player would.
    void setRestarts(bool restarts) { restarts_ = restarts; }

    // The velocity (world units per second) the bot wants for a character of `radius` at `at`
    // that last moved at `lastVelocity`; zero to stay. `pickup` is where it wants to go, if
    // anywhere: the pickup in play or the boss world's goal.
    static engine::Vec2 plan(engine::Vec2 at, float radius, const std::vector<Body>& hazards,
                             const Body* pickup, engine::Vec2 halfView,
                             engine::Vec2 lastVelocity = {});

    // Where to stand so that `boss` is between the waiting projectile at `shot` and the
    // character, with room to dodge inside the view; none when the boss is too near an edge.
    static std::optional<engine::Vec2> lurePoint(engine::Vec2 boss, engine::Vec2 shot,
                                                 engine::Vec2 halfView);

private:
    struct Seen {
        std::uint64_t id;
        engine::Vec2 position;
        engine::Vec2 velocity;
    };
    void see(engine::SceneObject& o, float step, std::string_view tag);
    void findPickup(engine::Engine& engine);
    void restartFromPanel(engine::Engine& engine);
    // The boss world's goal for this frame, if it has one (see the top).
    std::optional<Body> bossWorldGoal(engine::Engine& engine, engine::Vec2 at,
                                      engine::Vec2 halfView);

    std::optional<engine::Vec2> finger_;  // where the bot's finger rests, pixels
    bool restarts_ = false;
    bool onRestart_ = false;  // the finger is down on the panel's restart button
    bool restLeft_ = false;
    engine::Vec2 lastVelocity_;
    // This frame's hazards and where each was seen, last frame's too: kept to reuse storage.
    std::vector<Body> hazards_;
    std::vector<Seen> seen_, seenBefore_;
    // This frame's biggest enemy (the boss, if any) and the boss-hurting projectiles that stand
    // still, not yet launched.
    std::optional<Body> biggest_;
    std::vector<engine::Vec2> waitingShots_;
    int cagersSeen_ = 0;      // enemies that cage the character, in play this frame
    engine::Vec2 keyBefore_;  // where the key was last frame
    bool keyCarried_ = false;
    engine::Ref<engine::SceneObject> pickup_;
    int pickupSearchIn_ = 0;  // frames until the next look for a pickup
};

}  // namespace app

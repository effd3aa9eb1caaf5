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

    // The velocity (world units per second) the bot wants for a character of `radius` at `at`
    // that last moved at `lastVelocity`; zero to stay. `pickup` is the one in play, if any.
    static engine::Vec2 plan(engine::Vec2 at, float radius, const std::vector<Body>& hazards,
                             const Body* pickup, engine::Vec2 halfView,
                             engine::Vec2 lastVelocity = {});

private:
    struct Seen {
        std::uint64_t id;
        engine::Vec2 position;
        engine::Vec2 velocity;
    };
    void see(engine::SceneObject& o, float step);
    void findPickup(engine::Engine& engine);

    std::optional<engine::Vec2> finger_;  // where the bot's finger rests, pixels
    bool restLeft_ = false;
    engine::Vec2 lastVelocity_;
    // This frame's hazards and where each was seen, last frame's too: kept to reuse storage.
    std::vector<Body> hazards_;
    std::vector<Seen> seen_, seenBefore_;
    engine::Ref<engine::SceneObject> pickup_;
    int pickupSearchIn_ = 0;  // frames until the next look for a pickup
};

}  // namespace app

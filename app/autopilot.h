#pragma once
// --autoplay: a simple dodging bot. It plays as a player's finger would: it keeps a touch down
// and drags it each frame in the direction it wants the character to go, away from nearby
// hazards and back from the view's edges. Its events reach the game through the same input
// as the window's, one frame later, so the game cannot tell it from a finger.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/system.h"

namespace app {

class Autopilot : public engine::System {
public:
    explicit Autopilot(engine::Engine&) {}
    void endFrame(engine::Engine& engine) override;

    // The way the bot wants to go from `at`, given the hazards around; zero to stay.
    static engine::Vec2 wantedDirection(engine::Vec2 at, const std::vector<engine::Vec2>& hazards,
                                        engine::Vec2 halfView);

private:
    std::optional<engine::Vec2> finger_;  // where the bot's finger rests, pixels
    bool restLeft_ = false;
    std::vector<engine::Vec2> hazards_;  // this frame's, kept to reuse its storage
};

}  // namespace app

#pragma once
// A fleeing figure's fixed course of waypoints placed around the player, after which it leaves
// the view: the red runner of a runner pair, and the boss world's freed figure.
//
// `move` is the stage of the course and is shared with other behaviours: -1 is "at rest"
// (the freed figure has finished its run), and writing 0 starts the course over. Given back to
// the pool, a runner takes again the stage it came into play with, so a re-used one runs the
// whole course rather than heading straight for its last waypoint.
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class MoveFromRunner : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MoveFromRunner";
    static constexpr int kStopped = -1;

    float moveUnitsPerSecond = 5;
    int move = 0;
    int goaway = 0;  // 0: the four-stage course; otherwise the two-stage escape

    static void describe(engine::Settings<MoveFromRunner>& s) {
        s.field("moveUnitsPerSecond", &MoveFromRunner::moveUnitsPerSecond)
            .range(0, 1000)
            .field("move", &MoveFromRunner::move)
            .field("goaway", &MoveFromRunner::goaway);
    }

    // Half the view's width and height in world units.
    static float GetScreenWidth();
    static float GetScreenHeight();

    // The red runners in play (enabled runners tagged "toRun"), in the order they came in:
    // the chasers look here each frame instead of searching the scene.
    static const std::vector<engine::Ref<engine::SceneObject>>& runnersInPlay();

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    // Where the current stage heads, none when the runner stands still.
    bool target(engine::Vec3 player, float z, engine::Vec3& out) const;
    void reached();

    engine::Ref<engine::SceneObject> _player;
    int _moveInPlay = 0;  // the stage it was enabled with
};

}  // namespace game

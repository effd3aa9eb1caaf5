#pragma once
// The chaser of a runner pair: walks straight at the red runner (an active object tagged
// "toRun"), or at the player while no red runner is in play.
//
// Red runners make themselves known through MoveFromRunner when they are enabled, so the chase
// finds its prey each frame without a walk over the scene's objects.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class MoveToRunner : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MoveToRunner";
    float moveUnitsPerSecond = 5;

    static void describe(engine::Settings<MoveToRunner>& s) {
        s.field("moveUnitsPerSecond", &MoveToRunner::moveUnitsPerSecond).range(0, 1000);
    }

protected:
    void onCreate() override;
    void onFrame() override;

private:
    engine::Ref<engine::SceneObject> _player;   // the current prey: the last red runner found
    engine::Ref<engine::SceneObject> _player2;  // the player
};

}  // namespace game

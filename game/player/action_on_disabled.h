#pragma once
// Tells whoever listens that its object has left play (given back to the pool, or switched
// off otherwise): how the spawners learn that the piece they placed is gone and the next one
// is due. Once the run is over, or while the run's scene is torn down, it tells no one, so
// the spawners' chains end with the run.
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/settings.h"

namespace game {

class ActionOnDisabled : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ActionOnDisabled";
    engine::Event<> onDisabled;

    static void describe(engine::Settings<ActionOnDisabled>&) {}

    // The run controller is gone or has ended the run.
    static bool IsGameOver();

protected:
    void onDisable() override;
};

}  // namespace game

#pragma once
// The plain enemy: walks straight at the player. Once the player is gone (the character was
// destroyed at the end of a run) it stands still.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class MoveToPlayerPosition : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MoveToPlayerPosition";
    float moveUnitsPerSecond = 5;

    static void describe(engine::Settings<MoveToPlayerPosition>& s) {
        s.field("moveUnitsPerSecond", &MoveToPlayerPosition::moveUnitsPerSecond).range(0, 1000);
    }

protected:
    void onCreate() override;
    void onFrame() override;

private:
    engine::Ref<engine::SceneObject> _player;
};

}  // namespace game

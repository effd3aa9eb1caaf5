#pragma once
// The shield: taken from the pool by a shield token, it follows the player and keeps the
// score's shield flag up for 15 seconds of game time or until it has taken five hits. Every
// shield up writes the flag each frame, so when an older one ends (clearing it) a newer one
// raises it again in its next frame. Its object carries the tag "wPl", which enemies count
// as a shield hit.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class PlayerWeap : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PlayerWeap";
    static constexpr double kSeconds = 15;
    static constexpr int kStrength = 5;

    engine::Ref<engine::SceneObject> objectToPool;  // the shield itself
    double tm = 0;                                  // when it was last switched on
    bool stopped = false;

    static void describe(engine::Settings<PlayerWeap>& s) {
        s.field("objectToPool", &PlayerWeap::objectToPool);
    }

    void Refresh();
    void Stop();

protected:
    void onCreate() override;
    void onFrame() override;

private:
    // None once the character has died: the shield then stays where it is.
    engine::Ref<engine::SceneObject> _player;
};

}  // namespace game

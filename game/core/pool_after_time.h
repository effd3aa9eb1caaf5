#pragma once
// Gives its object back to the pool a fixed time of game time after the object was enabled:
// hit effects and short-lived projectiles. Being pooled deactivates the object, which ends the
// countdown; the next enable starts it afresh.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class PoolAfterTime : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PoolAfterTime";
    float timeInSeconds = 0;

    static void describe(engine::Settings<PoolAfterTime>& s) {
        s.field("timeInSeconds", &PoolAfterTime::timeInSeconds).range(0, 3600);
    }

protected:
    void onEnable() override { _currentTime = timeInSeconds; }
    void onFrame() override;

private:
    float _currentTime = 0;
};

}  // namespace game

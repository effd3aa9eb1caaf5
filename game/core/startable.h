#pragma once
// A component that stays idle until the run's controller starts it, in the frame in which the
// run begins (the player's steering, the spawners, the boss world's controller).
#include "engine/scene/component.h"

namespace game {

class Startable : public engine::Component {
public:
    virtual void OnStart() = 0;

protected:
    Startable() = default;
};

}  // namespace game

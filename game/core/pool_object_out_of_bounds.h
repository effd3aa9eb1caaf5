#pragma once
// Gives its object back to the pool when the bounds check on the same object says it has left
// the camera view, which it only says after the object has been inside. An object that never
// comes into view is never taken back by this.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/core/bounds_check.h"

namespace game {

class PoolObjectOutOfBounds : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PoolObjectOutOfBounds";
    static void describe(engine::Settings<PoolObjectOutOfBounds>& s) { s.needs<BoundsCheck>(); }

protected:
    void onCreate() override;

private:
    void PoolGameObject();

    engine::Ref<BoundsCheck> _boundsCheck;
};

}  // namespace game

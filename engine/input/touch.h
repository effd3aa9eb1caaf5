#pragma once
// The first touch as the game sees it in one frame.
#include "engine/core/math.h"
#include "engine/core/enum_names.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin at the bottom-left, y up
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine

// Names for logs and tests; used at the global scope, as the macro asks.
ENGINE_ENUM_NAMES(engine::TouchPhase, {"Began", engine::TouchPhase::Began},
                  {"Moved", engine::TouchPhase::Moved},
                  {"Stationary", engine::TouchPhase::Stationary},
                  {"Ended", engine::TouchPhase::Ended},
                  {"Cancelled", engine::TouchPhase::Cancelled});

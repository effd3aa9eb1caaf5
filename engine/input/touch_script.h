#pragma once
// Timed pointer samples that stand in for a finger: scripted input for tests, and recorded
// input that replays a run exactly. Times are seconds of unscaled time since the script was
// handed to the input, so a paused game (time scale 0) still receives them. A sample at time t
// is seen by the first frame that begins at t or later.
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct TouchSample {
    enum class Kind { Press, Move, Release, Cancel };
    double time = 0;
    Kind kind = Kind::Move;
    Vec2 position;  // pixels, y up (unused for Release and Cancel)
    int fingerId = 0;
};

class TouchScript {
public:
    TouchScript& press(double time, Vec2 position, int fingerId = 0);
    TouchScript& move(double time, Vec2 position, int fingerId = 0);
    TouchScript& release(double time, int fingerId = 0);
    TouchScript& cancel(double time, int fingerId = 0);
    // Moves in a straight line from the last position to `to`, one sample per `interval`.
    TouchScript& drag(double from, double until, Vec2 to, double interval = 1.0 / 60.0,
                      int fingerId = 0);

    const std::vector<TouchSample>& samples() const { return samples_; }
    bool empty() const { return samples_.empty(); }

private:
    TouchScript& add(TouchSample sample);
    std::vector<TouchSample> samples_;  // kept in time order
    Vec2 last_;
};

}  // namespace engine

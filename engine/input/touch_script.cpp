/*
 * Builds a time-ordered list of pointer samples through chained calls. Press and move also store
 * their position in last_, which release, cancel and drag pick up, so that position follows the
 * order of the calls, not the sample times.
 */
#include "engine/input/touch_script.h"

#include <algorithm>
#include <cmath>

namespace engine {

TouchScript& TouchScript::add(TouchSample sample) {
    // Stable insert: samples of the same time keep the order they were written in.
    auto at = std::upper_bound(samples_.begin(), samples_.end(), sample.time,
                               [](double t, const TouchSample& s) { return t < s.time; });
    samples_.insert(at, sample);
    return *this;
}

TouchScript& TouchScript::press(double time, Vec2 position, int fingerId) {
    last_ = position;
    return add({time, TouchSample::Kind::Press, position, fingerId});
}

TouchScript& TouchScript::move(double time, Vec2 position, int fingerId) {
    last_ = position;
    return add({time, TouchSample::Kind::Move, position, fingerId});
}

TouchScript& TouchScript::release(double time, int fingerId) {
    return add({time, TouchSample::Kind::Release, last_, fingerId});
}

TouchScript& TouchScript::cancel(double time, int fingerId) {
    return add({time, TouchSample::Kind::Cancel, last_, fingerId});
}

TouchScript& TouchScript::drag(double from, double until, Vec2 to, double interval, int fingerId) {
    // Copied first, because each move below overwrites last_.
    Vec2 start = last_;
    double span = std::max(until - from, 0.0);
    // A span of 0.05 s at 0.02 s gives ceil(2.5) = 3 moves, the last one at `to`. An empty span or
    // an interval of zero gives a single move.
    int steps = interval > 0 ? std::max(1, int(std::ceil(span / interval - 1e-9))) : 1;
    for (int i = 1; i <= steps; ++i) {
        float f = float(i) / float(steps);
        move(from + span * f, start + (to - start) * f, fingerId);
    }
    return *this;
}

}  // namespace engine

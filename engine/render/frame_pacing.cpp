#include "engine/render/frame_pacing.h"

#include <cmath>

namespace engine {

namespace {

double usableRefresh(double hz) {
    // Displays report 0 when they do not know; anything outside a sane range is a bad answer.
    return std::isfinite(hz) && hz >= 1.0 && hz <= 1000.0 ? hz : kDefaultRefreshHz;
}

}  // namespace

double framePause(double sinceFrameStart, double refreshHz, bool presentIsPaced) {
    if (presentIsPaced) return 0.0;
    refreshHz = usableRefresh(refreshHz);
    if (!std::isfinite(sinceFrameStart)) return 0.0;
    if (sinceFrameStart < 0.0) sinceFrameStart = 0.0;  // a clock that went back
    const double pause = 1.0 / refreshHz - sinceFrameStart;
    return pause > 0.0 ? pause : 0.0;
}

bool presentLooksPaced(double seconds, int frames, double refreshHz) {
    if (frames <= 0) return true;
    // Three quarters of a refresh leaves room for a display a little faster than it reports.
    return seconds >= 0.75 * double(frames) / usableRefresh(refreshHz);
}

}  // namespace engine

#include "engine/render/window_fit.h"

namespace engine {

PixelSize letterboxOf(PixelSize window) {
    const int width = window.height * 9 / 16;
    // A window too small for a pixel of play area is shown as it is, not as nothing.
    if (window.width * 16 <= window.height * 9 || width <= 0) return {};
    return {width, window.height};
}

SizeRequestWatch::Step SizeRequestWatch::check(double now, PixelSize wanted, PixelSize shown) {
    if (!pending_) return Step::Idle;
    if (wanted == shown) {
        pending_ = false;
        return Step::Idle;
    }
    if (now - askedAt_ < kGraceSeconds) return Step::Wait;
    // Once: a display that refuses even this keeps its size rather than be asked every frame.
    pending_ = false;
    return Step::Force;
}

}  // namespace engine

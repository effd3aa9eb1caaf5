#include "engine/render/window_fit.h"

namespace engine {

PixelSize letterboxOf(PixelSize window) {
    if (window.width * 16 <= window.height * 9) return {};
    return {window.height * 9 / 16, window.height};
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

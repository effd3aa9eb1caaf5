// Box2D turns its bodies with the C library's sinf, cosf and sincosf (and reads angles with
// atan2f), and the desktop's and the browser's libraries part in the last bit for some angles,
// whole degrees among them, which the game turns pickups and aims spikes by. These definitions
// take the library's place for the whole program, on the desktop (they interpose the shared
// Box2D's calls) and in the browser (the static Box2D links to them), so that every body turns
// alike everywhere.
#include <cmath>

#include "engine/core/math.h"

extern "C" {
float sinf(float x) noexcept {
    return engine::math::sin(x);
}
float cosf(float x) noexcept {
    return engine::math::cos(x);
}
void sincosf(float x, float* s, float* c) noexcept {
    *s = engine::math::sin(x);
    *c = engine::math::cos(x);
}
float atan2f(float y, float x) noexcept {
    return engine::math::atan2(y, x);
}
float expf(float x) noexcept {
    return engine::math::exp(x);
}
}

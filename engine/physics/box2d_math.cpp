// Box2D turns its bodies with the C library's sinf, cosf and sincosf (and reads angles with
// atan2f), and the desktop's and the browser's libraries part in the last bit for some angles,
// whole degrees among them, which the game turns pickups and aims spikes by. These definitions
// take the library's place for the whole program, on the desktop (they interpose the shared
// Box2D's calls) and in the browser (the static Box2D links to them), so that every body turns
// alike everywhere.
#include <cmath>

#include "engine/core/math.h"

// As the C library declares them: glibc's headers promise not to throw, the browser's do not.
#ifdef __GLIBC__
#define ENGINE_LIBM_DECLARED noexcept
#else
#define ENGINE_LIBM_DECLARED
#endif

extern "C" {
float sinf(float x) ENGINE_LIBM_DECLARED {
    return engine::math::sin(x);
}
float cosf(float x) ENGINE_LIBM_DECLARED {
    return engine::math::cos(x);
}
void sincosf(float x, float* s, float* c) ENGINE_LIBM_DECLARED {
    *s = engine::math::sin(x);
    *c = engine::math::cos(x);
}
float atan2f(float y, float x) ENGINE_LIBM_DECLARED {
    return engine::math::atan2(y, x);
}
float expf(float x) ENGINE_LIBM_DECLARED {
    return engine::math::exp(x);
}
}
#undef ENGINE_LIBM_DECLARED

namespace engine {
// Called by the physics world, so that a static link always takes these in.
void useOwnBox2dMath() {}
}  // namespace engine

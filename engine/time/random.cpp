/*
 * Advances a 64-bit state by a linear step and scrambles the old state into 32 bits; the float and
 * integer ranges are both drawn from that, so the order of calls decides the results.
 */
#include "engine/time/random.h"

#include <algorithm>
#include <limits>

namespace engine {

void Random::setSeed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    increment_ = (seed << 1u) | 1u;
    next();
    state_ += seed;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask matters when rot is 0: a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::unit() {
    // Dividing by the largest value makes 1 reachable.
    return static_cast<float>(static_cast<double>(next()) /
                              std::numeric_limits<std::uint32_t>::max());
}

float Random::range(float a, float b) {
    float u = unit();
    if (u >= 1.0f) return b;  // exact upper end despite rounding
    float v = a + (b - a) * u;
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

int Random::rangeInt(int a, int b) {
    if (a > b) std::swap(a, b);
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;  // 1..2^32
    // Only the full int range gets here, where any 32-bit word is a valid result.
    if (span > std::numeric_limits<std::uint32_t>::max()) return static_cast<int>(next());
    // Rejection keeps every value equally likely.
    auto limit = std::numeric_limits<std::uint32_t>::max() -
                 std::numeric_limits<std::uint32_t>::max() % static_cast<std::uint32_t>(span);
    std::uint32_t r;
    do r = next();
    while (r >= limit);
    // For 1 to 10, span is 10 and limit 4294967290, so each remainder has 429496729 sources.
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

}  // namespace engine

/*
 * Splits a signal into low, band and high parts using two stored states; set() chooses the
 * coefficients and process() advances the states, one sample at a time.
 */
#include "tools/sound_gen/filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/sound_gen/signal.h"

namespace sound_gen {

void Filter::set(double hz, double q) {
    // The upper limit keeps tan() away from its pole at half the sample rate.
    double limited = std::clamp(hz, 10.0, 0.45 * kSampleRate);
    double g = std::tan(std::numbers::pi * limited / kSampleRate);
    k_ = 1.0 / std::max(q, 0.1);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

Filter::Out Filter::process(float in) {
    double v3 = in - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {float(v2), float(v1), float(in - k_ * v1 - v2)};
}

}  // namespace sound_gen

/*
 * Gives a note's level directly from elapsed time, keeping no state between calls.
 */
#include "tools/sound_gen/envelope.h"

#include <algorithm>
#include <cmath>

namespace sound_gen {
namespace {

double held(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    double fall = e.decay > 0 ? std::exp(-(t - e.attack) / e.decay) : 0.0;
    return e.sustain + (1.0 - e.sustain) * fall;
}

}  // namespace

double Envelope::at(double t, double gate) const {
    if (t < 0) return 0;
    if (t < gate) return held(*this, t);
    if (release <= 0 || t >= gate + release) return 0;
    double u = 1.0 - (t - gate) / release;
    // The release starts from the level reached at the gate, even in mid-attack, so a short note
    // does not jump.
    return held(*this, gate) * u * u;
}

}  // namespace sound_gen

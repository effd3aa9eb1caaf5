/*
 * Generates waveforms one sample at a time and turns note names into frequencies. Oscillator::next
 * shapes a value from the current phase, then advances the phase by the cycles one sample covers,
 * so the pitch may change on every call without a jump in phase. Saw and pulse edges pass through
 * polyBlep, and the noise wave draws from the oscillator's own generator.
 */
#include "tools/sound_gen/oscillator.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "tools/sound_gen/signal.h"

namespace sound_gen {
namespace {

// The correction that rounds a jump of 2 over the sample either side of it.
double polyBlep(double t, double dt) {
    // Just after the jump the correction runs from -1 up to 0. A saw at t = 0 gives -1 - (-1) = 0,
    // the middle of its jump. With dt = 0 neither branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

float Noise::next() {
    // Zero would map to itself for ever; the constructor swaps out a zero seed, and these shifts
    // never turn a non-zero state into zero.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(double(std::int32_t(state_)) / 2147483648.0);
}

float Noise::unit() {
    return 0.5f * (next() + 1.0f);
}

float Oscillator::next(double hz) {
    double dt = std::fabs(hz) / kSampleRate;
    double t = phase_;
    double out = 0;
    switch (wave_) {
        case Wave::Sine:
            out = std::sin(2.0 * std::numbers::pi * t);
            break;
        case Wave::Triangle:
            out = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
            break;
        case Wave::Saw:
            out = 2.0 * t - 1.0 - polyBlep(t, dt);
            break;
        case Wave::Pulse: {
            out = t < duty_ ? 1.0 : -1.0;
            // The second term shifts the phase so that the falling edge at duty_ lands on 0, where
            // polyBlep expects a jump.
            out += polyBlep(t, dt) - polyBlep(std::fmod(t + 1.0 - duty_, 1.0), dt);
            // Subtracts the wave's mean: a duty of 0.25 averages -0.5, so the levels become 1.5
            // and -0.5.
            out -= 2.0 * duty_ - 1.0;
            break;
        }
        case Wave::Noise:
            // A fresh value each time the phase comes round (every sample for white noise).
            if (!drawn_ || t + dt >= 1.0) held_ = noise_.next();
            drawn_ = true;
            out = held_;
            break;
    }
    phase_ += dt;
    // floor, not a plain minus 1, because a frequency above the sample rate can pass several
    // cycles in one step.
    if (phase_ >= 1.0) phase_ -= std::floor(phase_);
    return float(out);
}

double noteHz(std::string_view name) {
    auto refuse = [&] {
        throw std::invalid_argument("not a note name: \"" + std::string(name) + "\"");
    };
    if (name.size() < 2 || name.size() > 3) refuse();
    static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = name[0];
    if (letter < 'A' || letter > 'G') refuse();
    int semitone = kOffsets[letter - 'A'];
    std::size_t at = 1;
    if (name.size() == 3) {
        if (name[1] == '#')
            semitone += 1;
        else if (name[1] == 'b')
            semitone -= 1;
        else
            refuse();
        at = 2;
    }
    char octave = name[at];
    if (octave < '0' || octave > '9') refuse();
    // The octave belongs to the letter, so an accidental may cross it: "Cb4" is 60 - 1 = 59, the
    // same pitch as "B3". "A4" gives 69, hence 440 Hz.
    int midi = 12 * (octave - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double semitones(double hz, double steps) {
    return hz * std::pow(2.0, steps / 12.0);
}

}  // namespace sound_gen

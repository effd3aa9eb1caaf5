#pragma once
// Oscillators and noise. Pulse and saw are band-limited (PolyBLEP) so high notes and fast
// sweeps do not alias into a hiss; the triangle stays naive, its harmonics fall off fast enough.
#include <cstdint>
#include <string_view>

namespace sound_gen {

enum class Wave {
    Sine,
    Triangle,
    Pulse,  // duty cycle from the voice; 0.5 is a square. The DC of narrow pulses is removed.
    Saw,
    Noise,  // white noise held for 1/hz seconds: low rates give the crunchy, pitched noise of
            // old sound chips; rates at or above the sample rate are plain white noise
};

// Deterministic white noise (xorshift32), the same on every platform for a given seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed = 1) : state_(seed ? seed : 0x9E3779B9u) {}
    float next();  // in [-1, 1)
    float unit();  // in [0, 1)

private:
    std::uint32_t state_;
};

class Oscillator {
public:
    Oscillator(Wave wave, double duty, std::uint32_t seed)
        : wave_(wave), duty_(duty), noise_(seed) {}
    // One sample at the given frequency; the phase then moves on by hz / sample rate.
    float next(double hz);

private:
    Wave wave_;
    double duty_;
    double phase_ = 0;  // [0, 1)
    Noise noise_;
    float held_ = 0;
    bool drawn_ = false;
};

// Frequency of a note name: "A4" is 440 Hz, "C#5", "Bb3", octaves 0-9.
// Throws std::invalid_argument for anything else.
double noteHz(std::string_view name);
double semitones(double hz, double steps);  // hz moved by `steps` equal-tempered semitones

}  // namespace sound_gen

/*
 * Renders one tone by mixing it into a signal that may already hold others. For each frame the
 * pitch is worked out from glide and vibrato, drives one or two oscillators, and the result passes
 * through the filters, then envelope and pan. Time counts from the tone's own start, so a part
 * wrapped round the end carries on without a restart.
 */
#include "tools/sound_gen/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/sound_gen/filter.h"

namespace sound_gen {
namespace {

// Pitch (or cutoff) at t seconds: an exponential approach with a time constant, or an even
// sweep in octaves across the tone's whole length.
double glided(double from, double to, double timeConstant, double t, double length) {
    if (to <= 0) return from;
    if (timeConstant > 0) return to + (from - to) * std::exp(-t / timeConstant);
    // Halfway from 400 to 100 Hz this gives 400 * 0.25^0.5 = 200, one octave down, where an even
    // sweep in hertz would give 250. A zero length lands on the end value.
    double u = length > 0 ? std::min(t / length, 1.0) : 1.0;
    return from * std::pow(to / from, u);
}

}  // namespace

void addTone(Signal& out, std::size_t frame, const Tone& tone, bool wrap) {
    std::size_t total = out.frames();
    // Also keeps the modulo below from dividing by zero.
    if (total == 0) return;
    std::size_t length = framesFor(tone.seconds());
    Oscillator main(tone.wave, tone.duty, tone.seed);
    // A different seed, 7920 for seed 1, so that detuned noise is not the same noise twice.
    Oscillator second(tone.wave, tone.duty, tone.seed * 7919u + 1u);
    double detune = std::pow(2.0, tone.detuneCents / 1200.0);
    Filter filter;
    bool sweepBand = tone.bandpassHz > 0 && tone.bandpassEndHz > 0;
    if (tone.bandpassHz > 0)
        filter.set(tone.bandpassHz, tone.q);
    else if (tone.lowpassHz > 0)
        filter.set(tone.lowpassHz, tone.q);
    Filter highpass;
    if (tone.bandpassHz <= 0 && tone.highpassHz > 0) highpass.set(tone.highpassHz, tone.q);

    // Equal-power pan keeps a voice as loud in the middle as at the sides.
    double angle = (std::clamp(tone.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    // At pan 0 both sides get about 0.707, whose squares add up to 1.
    double left = out.channels == 1 ? 1.0 : std::cos(angle);
    double right = std::sin(angle);

    double seconds = tone.seconds();
    for (std::size_t i = 0; i < length; ++i) {
        std::size_t at = frame + i;
        if (at >= total) {
            if (!wrap) break;
            at %= total;
        }
        double t = double(i) / kSampleRate;
        double hz = glided(tone.hz, tone.endHz, tone.glide, t, seconds);
        if (tone.vibratoSemitones != 0 && t > tone.vibratoDelay) {
            double depth = tone.vibratoSemitones;
            // With a delay of 0.2 s the depth is zero at 0.2, half at 0.3 and full from 0.4, so
            // the pitch does not jump when vibrato enters.
            if (tone.vibratoDelay > 0)
                depth *= std::min((t - tone.vibratoDelay) / tone.vibratoDelay, 1.0);
            hz = semitones(hz, depth * std::sin(2.0 * std::numbers::pi * tone.vibratoHz * t));
        }
        double v = main.next(hz);
        if (tone.detuneCents != 0) v = 0.5 * (v + second.next(hz * detune));
        if (tone.bandpassHz > 0) {
            if (sweepBand)
                filter.set(glided(tone.bandpassHz, tone.bandpassEndHz, 0, t, seconds), tone.q);
            v = filter.process(float(v)).band;
        } else {
            // With both set, low-pass feeds high-pass, which is why each has its own filter.
            if (tone.lowpassHz > 0) v = filter.process(float(v)).low;
            if (tone.highpassHz > 0) v = highpass.process(float(v)).high;
        }
        v *= tone.gain * tone.env.at(t, tone.gate);
        out.at(at, 0) += float(v * left);
        if (out.channels > 1) out.at(at, 1) += float(v * right);
    }
}

}  // namespace sound_gen

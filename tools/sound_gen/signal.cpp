/*
 * Creates sample buffers, measures them and changes their level in place. framesFor is the shared
 * conversion from seconds to frames. The two scaling functions each measure the whole signal, then
 * apply a single gain to all its samples, which keeps the balance between channels; fadeEnds and
 * saturate instead change each sample according to its position or value.
 */
#include "tools/sound_gen/signal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sound_gen {

Signal Signal::silence(int channels, std::size_t frames) {
    Signal s;
    s.channels = channels;
    s.samples.assign(frames * std::size_t(channels), 0.0f);
    return s;
}

Signal Signal::silenceFor(int channels, double seconds) {
    return silence(channels, framesFor(seconds));
}

std::size_t framesFor(double seconds) {
    // Zero, negative and NaN lengths all fail the comparison and give 0 frames.
    return seconds > 0 ? std::size_t(std::lround(seconds * kSampleRate)) : 0;
}

double toDb(double amplitude) {
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

double peak(const Signal& s) {
    float p = 0;
    // The running peak has to be the first argument: std::max then keeps it when a sample is NaN.
    for (float v : s.samples) p = std::max(p, std::fabs(v));
    return p;
}

void scaleToPeak(Signal& s, double db) {
    double p = peak(s);
    // Silence has no level to scale from, and the gain would divide by zero.
    if (p <= 0) return;
    auto gain = float(fromDb(db) / p);
    for (float& v : s.samples) v *= gain;
}

double loudness(const Signal& s) {
    std::size_t frames = s.frames();
    if (frames == 0) return 0;
    std::size_t window = std::min(framesFor(kLoudnessWindow), frames);
    auto power = [&](std::size_t i) {
        double sum = 0;
        for (int c = 0; c < s.channels; ++c) {
            double v = s.at(i, c);
            if (std::isfinite(v)) sum += v * v;
        }
        // Averaging over the channels rates a mono sound and the same sound on two channels
        // equally loud.
        return sum / s.channels;
    };
    // A running sum over the window. In double its rounding stays far below what is heard; the
    // clamp below only keeps a silent stretch's leftover from going negative.
    double sum = 0;
    for (std::size_t i = 0; i < window; ++i) sum += power(i);
    double loudest = sum;
    for (std::size_t i = window; i < frames; ++i) {
        // Slides the window by one frame, adding the one that enters and dropping the one that
        // leaves, instead of summing the window afresh.
        sum += power(i) - power(i - window);
        loudest = std::max(loudest, sum);
    }
    return std::sqrt(std::max(loudest, 0.0) / double(window));
}

void scaleToLoudness(Signal& s, double db) {
    double level = loudness(s);
    if (level <= 0) return;
    // One gain from the RMS alone: the peak is not looked at and may end above full scale.
    auto gain = float(fromDb(db) / level);
    for (float& v : s.samples) v *= gain;
}

void fadeEnds(Signal& s, double inSeconds, double outSeconds) {
    std::size_t frames = s.frames();
    // Both lengths are capped at the sound's own; in a short sound the fades overlap and multiply.
    std::size_t in = std::min(framesFor(inSeconds), frames);
    std::size_t out = std::min(framesFor(outSeconds), frames);
    // Half a cosine from 0 to 1: the fade has no corner where it meets the sound.
    auto shape = [](std::size_t i, std::size_t n) {
        return float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(n)));
    };
    for (std::size_t i = 0; i < in; ++i)
        for (int c = 0; c < s.channels; ++c) s.at(i, c) *= shape(i, in);
    for (std::size_t i = 0; i < out; ++i)
        for (int c = 0; c < s.channels; ++c) s.at(frames - 1 - i, c) *= shape(i, out);
}

void saturate(Signal& s, double drive) {
    // Dividing by tanh(drive) keeps full scale at full scale while lifting what lies below: with a
    // drive of 4, 0.5 becomes about 0.96. The drive must not be 0.
    double norm = std::tanh(drive);
    for (float& v : s.samples) v = float(std::tanh(drive * v) / norm);
}

}  // namespace sound_gen

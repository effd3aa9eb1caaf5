#pragma once
// A rendered sound: interleaved float samples at the one rate the game mixes at, plus the level
// helpers every sound is finished with.
#include <cstddef>
#include <vector>

namespace sound_gen {

constexpr int kSampleRate = 48000;

struct Signal {
    int channels = 1;
    std::vector<float> samples;  // interleaved; full scale is [-1, 1]

    static Signal silence(int channels, std::size_t frames);
    // Rounded to the nearest frame.
    static Signal silenceFor(int channels, double seconds);

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    double seconds() const { return double(frames()) / kSampleRate; }
    float& at(std::size_t frame, int channel) {
        return samples[frame * std::size_t(channels) + std::size_t(channel)];
    }
    float at(std::size_t frame, int channel) const {
        return samples[frame * std::size_t(channels) + std::size_t(channel)];
    }
};

std::size_t framesFor(double seconds);

double toDb(double amplitude);  // -inf for silence
double fromDb(double db);

// Largest absolute sample (0 for silence).
double peak(const Signal& s);

// Scales so the largest sample sits at `db` dBFS. Silence stays silence.
void scaleToPeak(Signal& s, double db);

// How loud the sound is heard, as an amplitude: the RMS over its loudest kLoudnessWindow (all
// channels together; NaNs count as silence). A sound shorter than the window is measured over its
// whole length: padding a click with silence would rate it far quieter than it sounds, and
// mastering it up to the others would then push its peak past full scale.
constexpr double kLoudnessWindow = 0.4;  // seconds
double loudness(const Signal& s);

// Scales so loudness() is `db` dBFS. Silence stays silence.
void scaleToLoudness(Signal& s, double db);

// Raised-cosine fades over the first and last frames, so a one-shot starts and stops at zero.
void fadeEnds(Signal& s, double inSeconds, double outSeconds);

// Soft clipping (tanh) with the given drive; 1 is gentle, 4 is crunchy. Keeps the sign and zero.
void saturate(Signal& s, double drive);

}  // namespace sound_gen

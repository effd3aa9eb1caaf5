#pragma once
// Numbers that stand in for listening: length, levels, NaNs, clicks at the edges and at the
// loop seam. The generator refuses to write a sound that breaks its limits, and prints one
// summary line per sound.
#include <string>
#include <string_view>
#include <vector>

#include "tools/sound_gen/signal.h"

namespace sound_gen {

struct Limits {
    int channels = 0;  // 0: mono or stereo
    double minSeconds = 0;
    double maxSeconds = 0;
    double loudnessDb = -18;  // the loudness (see loudness()) the sound is mastered to
    double loudnessToleranceDb = 1;
    double peakCeilingDb = -1;  // no sample above this, so nothing clips on the way out
    bool loops = false;         // checks the seam instead of silent edges
};

struct Measurement {
    double seconds = 0;
    double peakDb = 0;
    double rmsDb = 0;       // over the whole sound
    double loudnessDb = 0;  // loudness(): over its loudest window
    int nonFinite = 0;      // NaN or infinite samples
    double edge = 0;        // largest of the first and last samples (one-shots must start and
                            // end at silence)
    // The step from the last frame back to the first, and what it is judged against: the
    // largest step within kSeamWindow either side of the seam. A loop rendered as one long
    // cycle has a seam step like its neighbours; a cut one jumps.
    double seamStep = 0;
    double seamNeighbourhood = 0;
};

constexpr double kSeamWindow = 0.02;  // seconds

Measurement measure(const Signal& s);

// What is wrong with the sound for these limits, one sentence each; empty when it passes.
std::vector<std::string> problems(const Signal& s, const Measurement& m, const Limits& limits);

// "Audio/coin  mono  0.400 s  loud -16.0 dBFS  peak -4.62 dBFS  rms -17.3 dBFS" (+ the seam
// for loops).
std::string summary(std::string_view path, const Signal& s, const Measurement& m, bool loops);

}  // namespace sound_gen

#pragma once
// Writes the one format the game ships its sounds in: RIFF/WAVE, 16-bit PCM, at kSampleRate.
#include <filesystem>
#include <string>

#include "tools/sound_gen/signal.h"

namespace sound_gen {

// The whole file's bytes. Samples are clamped to full scale and rounded to the nearest step;
// a NaN or infinity becomes silence (the checks refuse such a sound before it gets here).
std::string encodeWav(const Signal& s);

// Writes through a temporary file renamed into place, so an interrupted build never leaves a
// half-written sound behind. Creates missing folders. False with the reason in `error`.
bool writeWav(const std::filesystem::path& file, const Signal& s, std::string& error);

}  // namespace sound_gen

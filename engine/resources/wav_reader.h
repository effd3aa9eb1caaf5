#pragma once
// Decoding RIFF/WAVE files into float samples for the mixer.
#include <string>
#include <string_view>

#include "engine/resources/resources.h"

namespace engine::resources {

// Fills clip.sampleRate, clip.channels and clip.samples (interleaved, in [-1, 1]) from the
// bytes of a WAVE file: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, mono or stereo,
// plain or in the extensible format header. Unknown chunks are skipped. False, with the
// reason in `error` and the clip untouched, for a truncated or unsupported file.
bool decodeWav(std::string_view bytes, AudioClipData& clip, std::string& error);

}  // namespace engine::resources

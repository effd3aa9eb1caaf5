#pragma once
// Decoding RIFF/WAVE files into 16-bit samples for the mixer.
#include <string>
#include <string_view>

#include "engine/resources/resources.h"

namespace engine::resources {

// Fills clip.sampleRate, clip.channels and clip.samples (interleaved, 16-bit) from the bytes
// of a WAVE file: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, mono or stereo, plain
// or in the extensible format header. Deeper samples are rounded to 16 bits, floats clamped.
// Unknown chunks are skipped. False, with the reason in `error` and the clip untouched, for a
// truncated or unsupported file.
bool decodeWav(std::string_view bytes, AudioClipData& clip, std::string& error);
// The same checks, filling clip.sampleRate, clip.channels and clip.fileFrames without decoding
// a sample.
bool readWavHeader(std::string_view bytes, AudioClipData& clip, std::string& error);

}  // namespace engine::resources

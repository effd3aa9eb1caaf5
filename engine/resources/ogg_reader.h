#pragma once
// Decoding Ogg Vorbis files into 16-bit samples for the mixer. The music ships this way: as
// WAV the loops alone are ten times the size of everything else the game downloads.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/resources/resources.h"

namespace engine::resources {

// Fills clip.sampleRate, clip.channels and clip.samples (interleaved, 16-bit) from the bytes
// of an Ogg Vorbis file, mono or stereo. False, with the reason in `error` and the clip
// untouched, for a damaged, truncated or unsupported file: one whose decoded length is not the
// length its last page declares is refused, so a cut-off download is not played as a short
// loop.
bool decodeOgg(std::string_view bytes, AudioClipData& clip, std::string& error);
// The same decode a slice at a time, for a program with no thread to decode on: its music
// decodes over frames rather than in one. The bytes must outlive it; the result and its checks
// are decodeOgg's.
class OggDecoding {
public:
    OggDecoding();
    ~OggDecoding();
    // Reads and checks the headers. False, with the reason in `error`, as decodeOgg.
    bool open(std::string_view bytes, std::string& error);
    // Decodes about `frames` more frames (whole packets); true once the stream has ended.
    bool step(std::size_t frames);
    // Decodes what is left and fills the clip, or says why the stream is refused.
    bool finish(AudioClipData& clip, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The same header checks, filling clip.sampleRate, clip.channels and clip.fileFrames from the
// stream's headers and last page without decoding a sample.
bool readOggHeader(std::string_view bytes, AudioClipData& clip, std::string& error);

}  // namespace engine::resources

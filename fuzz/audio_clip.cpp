// Fuzzes the audio clip decoders with a file's bytes: the first byte picks WAV or Ogg Vorbis,
// the rest is the file. Whatever a damaged download holds, a clip is refused with a reason or
// decodes to what its header promised; it never crashes or reads past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/resources/ogg_reader.h"
#include "engine/resources/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool ogg = (data[0] & 1) != 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    namespace res = engine::resources;
    auto header = ogg ? res::readOggHeader : res::readWavHeader;
    auto decode = ogg ? res::decodeOgg : res::decodeWav;

    engine::AudioClipData head, clip;
    std::string headError, error;
    bool headOk = header(bytes, head, headError);
    bool decoded = decode(bytes, clip, error);
    if (!headOk && headError.empty()) std::abort();  // a refusal always says why
    if (!decoded) {
        if (error.empty() || !clip.samples.empty()) std::abort();  // and leaves the clip as it was
        return 0;
    }
    // What decodes passed the header too, and holds what the header said.
    if (!headOk || head.sampleRate != clip.sampleRate || head.channels != clip.channels ||
        head.fileFrames != clip.fileFrames ||
        clip.samples.size() != clip.fileFrames * std::size_t(clip.channels))
        std::abort();
    return 0;
}

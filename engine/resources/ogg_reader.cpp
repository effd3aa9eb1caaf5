#include "engine/resources/ogg_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine::resources {
namespace {

constexpr int kOggPageHeader = 27;
constexpr unsigned kEndOfStream = 4;

unsigned byteAt(std::string_view b, size_t at) {
    return static_cast<unsigned char>(b[at]);
}

// The decoder takes the last page it can find as the end, so a file cut between pages reads as
// a whole, shorter stream. A whole file ends exactly with a complete page marked as the last.
bool endsWithLastPage(std::string_view bytes) {
    for (size_t at = bytes.rfind("OggS"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : bytes.rfind("OggS", at - 1)) {
        if (bytes.size() - at < kOggPageHeader) continue;
        size_t segments = byteAt(bytes, at + 26);
        size_t end = at + kOggPageHeader + segments;
        if (end > bytes.size()) continue;
        for (size_t i = 0; i < segments; ++i) end += byteAt(bytes, at + kOggPageHeader + i);
        if (end != bytes.size()) return false;
        return (byteAt(bytes, at + 5) & kEndOfStream) != 0;
    }
    return false;
}

struct Closer {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using Stream = std::unique_ptr<stb_vorbis, Closer>;

struct Header {
    Stream stream;
    int sampleRate = 0;
    int channels = 0;
    size_t frames = 0;
};

bool openStream(std::string_view bytes, Header& h, std::string& error) {
    if (bytes.size() > size_t(INT_MAX)) {
        error = "file is too large";
        return false;
    }
    int code = 0;
    h.stream.reset(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          int(bytes.size()), &code, nullptr));
    if (!h.stream) {
        error = "not a readable Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(h.stream.get());
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < 1 ||
        info.sample_rate > 384000) {
        error = "unsupported stream (" + std::to_string(info.channels) + " channels at " +
                std::to_string(info.sample_rate) + " Hz); mono or stereo expected";
        return false;
    }
    if (!endsWithLastPage(bytes)) {
        error = "truncated: the file does not end with the stream's last page";
        return false;
    }
    h.frames = stb_vorbis_stream_length_in_samples(h.stream.get());
    if (h.frames == 0) {
        error = "the stream's length cannot be read from its last page";
        return false;
    }
    h.sampleRate = int(info.sample_rate);
    h.channels = info.channels;
    return true;
}

}  // namespace

bool readOggHeader(std::string_view bytes, AudioClipData& clip, std::string& error) {
    Header h;
    if (!openStream(bytes, h, error)) return false;
    clip.sampleRate = h.sampleRate;
    clip.channels = h.channels;
    clip.fileFrames = h.frames;
    return true;
}

bool decodeOgg(std::string_view bytes, AudioClipData& clip, std::string& error) {
    Header h;
    if (!openStream(bytes, h, error)) return false;
    // The declared length sizes the buffer, within what the file could plausibly hold, so a
    // damaged last page cannot ask for gigabytes up front; a stream that decodes to another
    // length than it declares is refused.
    size_t channels = size_t(h.channels);
    std::vector<AudioSample> samples(std::min(h.frames, bytes.size() * 64) * channels);
    size_t frames = 0;
    bool longer = false;
    for (;;) {
        if (frames * channels == samples.size()) {
            if (frames >= h.frames) {
                // Full at the declared length: anything more means the last page lied.
                short probe[256];
                longer = stb_vorbis_get_samples_short_interleaved(h.stream.get(), h.channels, probe,
                                                                  256) > 0;
                break;
            }
            samples.resize(std::min(samples.size() * 2, h.frames * channels));
        }
        size_t room = std::min(samples.size() - frames * channels, size_t(INT_MAX));
        int got = stb_vorbis_get_samples_short_interleaved(
            h.stream.get(), h.channels, samples.data() + frames * channels, int(room));
        if (got <= 0) break;
        frames += size_t(got);
    }
    if (longer || frames != h.frames) {
        error = "damaged: it decodes to " + std::string(longer ? "more than " : "") +
                std::to_string(frames) + " frames, its last page declares " +
                std::to_string(h.frames);
        return false;
    }
    samples.resize(frames * channels);
    clip.sampleRate = h.sampleRate;
    clip.channels = h.channels;
    clip.fileFrames = frames;
    clip.samples = std::move(samples);
    return true;
}

}  // namespace engine::resources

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

std::uint32_t le32(std::string_view b, size_t at) {
    return byteAt(b, at) | byteAt(b, at + 1) << 8 | byteAt(b, at + 2) << 16 |
           std::uint32_t(byteAt(b, at + 3)) << 24;
}

// The decoder sizes its copies of the comment header's texts from the lengths the file gives
// and writes them without checking them against the packet, so a damaged length overruns its
// memory. The comment packet (the second, starting on the second page) is checked first: every
// length must fit in the bytes that follow it.
bool commentsFit(std::string_view bytes) {
    std::string packet;
    size_t at = 0;
    for (int page = 0; bytes.size() - at >= kOggPageHeader && bytes.substr(at, 4) == "OggS";
         ++page) {
        size_t segments = byteAt(bytes, at + 26);
        size_t body = at + kOggPageHeader + segments;
        if (body > bytes.size()) return false;
        for (size_t i = 0; i < segments; ++i) {
            size_t lace = byteAt(bytes, at + kOggPageHeader + i);
            if (body + lace > bytes.size()) return false;
            if (page > 0) packet.append(bytes.substr(body, lace));
            body += lace;
            if (page > 0 && lace < 255) {
                // 1 type byte and "vorbis", the vendor text, then the count and the comments.
                size_t read = 7;
                auto text = [&] {
                    if (packet.size() - read < 4) return false;
                    size_t len = le32(packet, read);
                    read += 4;
                    if (len > packet.size() - read) return false;
                    read += len;
                    return true;
                };
                if (packet.size() < read || !text() || packet.size() - read < 4) return false;
                size_t count = le32(packet, read);
                read += 4;
                if (count > (packet.size() - read) / 4) return false;
                for (size_t c = 0; c < count; ++c)
                    if (!text()) return false;
                return true;
            }
        }
        at = body;
    }
    return false;
}

struct Closer {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using Stream = std::unique_ptr<stb_vorbis, Closer>;

// The decoder works in memory we give it rather than its own mallocs: it leaks them when a
// damaged file fails part-way through its setup, and the arena caps what a hostile file can ask
// for. The music needs about 200 KB; the arena grows until the setup fits, up to the cap.
constexpr size_t kArenaStart = size_t(256) << 10;
constexpr size_t kArenaCap = size_t(32) << 20;

struct Header {
    std::unique_ptr<char[]> arena;  // declared first: the stream lives in it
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
    if (!commentsFit(bytes)) {
        error = "damaged or missing comment header";
        return false;
    }
    int code = 0;
    for (size_t size = kArenaStart; !h.stream && size <= kArenaCap; size *= 2) {
        h.arena.reset(new char[size]);  // not cleared, as its own mallocs are not
        stb_vorbis_alloc alloc{h.arena.get(), int(size)};
        h.stream.reset(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              int(bytes.size()), &code, &alloc));
        if (code != VORBIS_outofmem) break;
    }
    if (!h.stream) {
        error =
            code == VORBIS_outofmem
                ? "its decoder setup needs more than " + std::to_string(kArenaCap >> 20) + " MB"
                : "not a readable Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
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

struct OggDecoding::State {
    Header h;
    std::vector<AudioSample> samples;
    size_t frames = 0;
    bool longer = false;
    bool ended = false;
};

OggDecoding::OggDecoding() = default;
OggDecoding::~OggDecoding() = default;

bool OggDecoding::open(std::string_view bytes, std::string& error) {
    auto s = std::make_unique<State>();
    if (!openStream(bytes, s->h, error)) return false;
    // The declared length sizes the buffer, within what the file could plausibly hold, so a
    // damaged last page cannot ask for gigabytes up front; a stream that decodes to another
    // length than it declares is refused. Reserved once: the slices only fill it.
    s->samples.reserve(std::min(s->h.frames, bytes.size() * 64) * size_t(s->h.channels));
    state_ = std::move(s);
    return true;
}

bool OggDecoding::step(size_t most) {
    State& s = *state_;
    const size_t channels = size_t(s.h.channels);
    while (!s.ended && most > 0) {
        if (s.frames >= s.h.frames) {
            // At the declared length: anything more means the last page lied.
            short probe[256];
            s.longer = stb_vorbis_get_samples_short_interleaved(s.h.stream.get(), s.h.channels,
                                                                probe, 256) > 0;
            s.ended = true;
            break;
        }
        size_t room = std::min({most, s.h.frames - s.frames, size_t(INT_MAX) / channels});
        s.samples.resize((s.frames + room) * channels);
        int got = stb_vorbis_get_samples_short_interleaved(s.h.stream.get(), s.h.channels,
                                                           s.samples.data() + s.frames * channels,
                                                           int(room * channels));
        if (got <= 0) {
            s.ended = true;
            break;
        }
        s.frames += size_t(got);
        most -= std::min(most, size_t(got));
    }
    s.samples.resize(s.frames * channels);
    return s.ended;
}

bool OggDecoding::finish(AudioClipData& clip, std::string& error) {
    State& s = *state_;
    while (!step(SIZE_MAX)) {
    }
    if (s.longer || s.frames != s.h.frames) {
        error = "damaged: it decodes to " + std::string(s.longer ? "more than " : "") +
                std::to_string(s.frames) + " frames, its last page declares " +
                std::to_string(s.h.frames);
        return false;
    }
    clip.sampleRate = s.h.sampleRate;
    clip.channels = s.h.channels;
    clip.fileFrames = s.frames;
    clip.samples = std::move(s.samples);
    return true;
}

bool decodeOgg(std::string_view bytes, AudioClipData& clip, std::string& error) {
    OggDecoding decoding;
    return decoding.open(bytes, error) && decoding.finish(clip, error);
}

}  // namespace engine::resources

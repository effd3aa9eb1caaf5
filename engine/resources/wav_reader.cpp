/*
 * Turns the bytes of a RIFF/WAVE file into clip fields and 16-bit samples. Both public readers go
 * through parse, which walks the chunks and hands the fmt chunk to parseFormat, so reading a
 * header and decoding refuse the same files. Parsing copies no audio: it passes views into the
 * caller's bytes, which must outlive them. A clip is written only after parsing has succeeded.
 */
#include "engine/resources/wav_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace engine::resources {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Goes through unsigned char because plain char may be signed: 0xFF would widen to 0xFFFFFFFF and
// swamp the other bytes when ORed. There is no bounds check, so callers test the size first.
std::uint32_t wavByteAt(std::string_view b, size_t at) {
    return static_cast<unsigned char>(b[at]);
}
std::uint16_t wavLe16(std::string_view b, size_t at) {
    return std::uint16_t(wavByteAt(b, at) | wavByteAt(b, at + 1) << 8);
}
std::uint32_t wavLe32(std::string_view b, size_t at) {
    return wavByteAt(b, at) | wavByteAt(b, at + 1) << 8 | wavByteAt(b, at + 2) << 16 |
           wavByteAt(b, at + 3) << 24;
}

struct Format {
    std::uint16_t code = 0;  // PCM or float once the extensible header is unwrapped
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

std::optional<Format> parseFormat(std::string_view fmt, std::string& error) {
    if (fmt.size() < 16) {
        error = "fmt chunk is too short";
        return std::nullopt;
    }
    // The byte rate at offset 8 is skipped and not checked.
    Format f{wavLe16(fmt, 0), wavLe16(fmt, 2), wavLe32(fmt, 4), wavLe16(fmt, 12), wavLe16(fmt, 14)};
    if (f.code == kFormatExtensible) {
        // The sub-format GUID's first two bytes carry the format code; the rest is fixed.
        static constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        // The size test must come first: the GUID tail compared here ends at 26 + 14 = 40.
        if (fmt.size() < 40 || wavLe16(fmt, 16) < 22 ||
            std::memcmp(fmt.data() + 26, kGuidTail, sizeof kGuidTail) != 0) {
            error = "malformed extensible fmt chunk";
            return std::nullopt;
        }
        f.code = wavLe16(fmt, 24);
    }
    // These pairs are what the switch in decodeSample can handle; a depth added here needs a case
    // there.
    bool supported =
        (f.code == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)) ||
        (f.code == kFormatFloat && f.bits == 32);
    if (!supported) {
        error = "unsupported sample format (code " + std::to_string(f.code) + ", " +
                std::to_string(f.bits) + " bits); PCM 8/16/24/32-bit or float 32-bit expected";
        return std::nullopt;
    }
    if (f.channels != 1 && f.channels != 2) {
        error =
            "unsupported channel count " + std::to_string(f.channels) + "; mono or stereo expected";
        return std::nullopt;
    }
    // The upper bound keeps the later cast to int in range.
    if (f.sampleRate == 0 || f.sampleRate > std::uint32_t(INT_MAX)) {
        error = "invalid sample rate " + std::to_string(f.sampleRate);
        return std::nullopt;
    }
    // Stereo 24-bit must give 2 * 24 / 8 = 6. Passing this also proves blockAlign is at least 1,
    // which the divisions by it rely on.
    if (f.blockAlign != f.channels * f.bits / 8) {
        error = "block size " + std::to_string(f.blockAlign) + " does not match " +
                std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
        return std::nullopt;
    }
    return f;
}

// Every format lands on 16 bits: 8 and 16-bit PCM exactly, deeper ones rounded.
AudioSample decodeSample(std::string_view b, size_t at, const Format& f) {
    switch (f.bits) {
        case 8:
            // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
            return AudioSample((int(wavByteAt(b, at)) - 128) * 256);  // 8-bit PCM is unsigned
        case 16:
            return AudioSample(wavLe16(b, at));
        case 24: {
            // Sign-extend by placing the 24 bits at the top of a 32-bit word.
            std::int32_t v = std::int32_t(
                (wavByteAt(b, at) << 8 | wavByteAt(b, at + 1) << 16 | wavByteAt(b, at + 2) << 24));
            // 0x800000 gives -1.0 and so -32768; 0x7FFFFF rounds up to 32768 and is clamped to
            // 32767.
            return sampleFromFloat(float(double(v) / 2147483648.0));
        }
        default: {
            std::uint32_t raw = wavLe32(b, at);
            if (f.code == kFormatPcm)
                return sampleFromFloat(float(double(std::int32_t(raw)) / 2147483648.0));
            float v;
            std::memcpy(&v, &raw, sizeof v);
            return sampleFromFloat(v);
        }
    }
}

struct Parsed {
    Format format;
    // A view into the bytes given to parse, not a copy.
    std::string_view data;
};

std::optional<Parsed> parse(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = bytes.size() < 12 ? "truncated: no RIFF/WAVE header" : "not a RIFF/WAVE file";
        return std::nullopt;
    }
    // The RIFF size is often wrong in the wild; the chunks themselves are what is checked.
    std::optional<std::string_view> fmt, data;
    size_t at = 12;
    // Takes the two chunks in either order and stops once it has both, so later chunks are not
    // looked at.
    while (!(fmt && data)) {
        // `at` never passes the end, so this subtraction cannot wrap.
        if (bytes.size() - at < 8) {
            error = fmt ? "truncated: no data chunk" : "truncated: no fmt chunk";
            return std::nullopt;
        }
        std::string_view id = bytes.substr(at, 4);
        std::uint32_t size = wavLe32(bytes, at + 4);
        at += 8;
        // Compared with what remains, since at + size could overflow a 32-bit size_t.
        if (size > bytes.size() - at) {
            error = "truncated: the \"" + std::string(id) + "\" chunk declares " +
                    std::to_string(size) + " bytes, " + std::to_string(bytes.size() - at) +
                    " remain";
            return std::nullopt;
        }
        // The first chunk of each kind wins. An empty data chunk still counts as found and gives a
        // clip of zero frames.
        if (id == "fmt " && !fmt) fmt = bytes.substr(at, size);
        if (id == "data" && !data) data = bytes.substr(at, size);
        at += size;
        // A 5-byte chunk advances 6; the min accepts a file that ends without its last pad byte.
        at += std::min<size_t>(size & 1u, bytes.size() - at);  // chunks are padded to even sizes
    }
    std::optional<Format> f = parseFormat(*fmt, error);
    if (!f) return std::nullopt;
    // Stereo 16-bit has 4-byte frames, so 10 bytes of data are refused.
    if (data->size() % size_t(f->blockAlign) != 0) {
        error = "truncated: the data chunk ends inside a sample frame";
        return std::nullopt;
    }
    return Parsed{*f, *data};
}

}  // namespace

bool readWavHeader(std::string_view bytes, AudioClipData& clip, std::string& error) {
    std::optional<Parsed> p = parse(bytes, error);
    if (!p) return false;
    clip.sampleRate = int(p->format.sampleRate);
    clip.channels = p->format.channels;
    clip.fileFrames = p->data.size() / size_t(p->format.blockAlign);
    return true;
}

bool decodeWav(std::string_view bytes, AudioClipData& clip, std::string& error) {
    std::optional<Parsed> p = parse(bytes, error);
    if (!p) return false;
    const Format& f = p->format;
    // Counts samples across channels: 12 bytes of stereo 16-bit are 6 samples but 3 frames.
    size_t count = p->data.size() / size_t(f.bits / 8);
    std::vector<AudioSample> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = decodeSample(p->data, i * size_t(f.bits / 8), f);
    clip.sampleRate = int(f.sampleRate);
    clip.channels = f.channels;
    clip.fileFrames = p->data.size() / size_t(f.blockAlign);
    clip.samples = std::move(samples);
    return true;
}

}  // namespace engine::resources

namespace engine {

AudioSample sampleFromFloat(float v) {
    if (std::isnan(v)) return 0;
    // 0.5 gives 16384 and -1.0 gives -32768, while 1.0 reaches 32768 and is clamped to 32767.
    return AudioSample(std::clamp(std::lround(double(v) * 32768.0), -32768L, 32767L));
}

}  // namespace engine

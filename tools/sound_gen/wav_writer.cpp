/*
 * Encodes a signal as a complete WAV image in memory, then puts it on disk in one write. The bytes
 * go to a neighbouring temporary file that takes the final name only after a successful flush.
 * Failures come back as false with a message.
 */
#include "tools/sound_gen/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace sound_gen {
namespace {

// Low byte first, as RIFF requires: 0x1234 is stored as 34 12.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8 & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::string encodeWav(const Signal& s) {
    constexpr std::uint32_t kBytesPerSample = 2;
    auto channels = std::uint32_t(s.channels);
    auto dataBytes = std::uint32_t(s.samples.size() * kBytesPerSample);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 200 data
    // bytes give 236.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, channels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * channels * kBytesPerSample);
    put16(out, channels * kBytesPerSample);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float v : s.samples) {
        // Clamping would let a NaN through to lround, whose result is then unspecified.
        double clamped = std::isfinite(v) ? std::clamp(double(v), -1.0, 1.0) : 0.0;
        // Scaling by 32767 keeps both signs symmetric: -1.0 becomes -32767.
        auto q = std::int16_t(std::lround(clamped * 32767.0));
        put16(out, std::uint16_t(q));
    }
    return out;
}

bool writeWav(const std::filesystem::path& file, const Signal& s, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        std::string bytes = encodeWav(s);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test covers them
        // as well as the flush.
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error =
            "cannot rename " + temporary.string() + " to " + file.string() + ": " + ec.message();
        // Reuses ec, so the message has to be built first.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace sound_gen

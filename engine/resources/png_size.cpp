/*
 * Reads a PNG's width and height from its first 33 bytes without touching the image data. The
 * checks run in file order, from signature to chunk length and type to CRC, and the first to fail
 * writes its reason to `error` and returns none.
 */
#include "engine/resources/png_size.h"

#include <cstdint>

namespace engine::resources {
namespace {

std::uint32_t bigEndian32(std::string_view b, size_t at) {
    // Going through unsigned char keeps a byte of 0x80 or more from sign-extending over its
    // neighbours.
    auto byte = [&](size_t i) { return std::uint32_t(static_cast<unsigned char>(b[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // The subtraction gives an all-ones mask when the low bit is set and zero otherwise.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

std::optional<Vec2> pngPixelSize(std::string_view bytes, std::string& error) {
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.starts_with(kSignature)) {
        error = "not a PNG file (bad signature)";
        return std::nullopt;
    }
    // The fixed offsets read below, up to byte 32, rely on this check.
    if (bytes.size() < kPngHeaderBytes) {
        error = "truncated PNG header";
        return std::nullopt;
    }
    if (bigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
        error = "PNG does not start with a 13-byte IHDR chunk";
        return std::nullopt;
    }
    // A decoder refuses a damaged header chunk, so the size must not be trusted either.
    if (crc32(bytes.substr(12, 4 + 13)) != bigEndian32(bytes, 12 + 4 + 13)) {
        error = "PNG IHDR chunk fails its CRC check";
        return std::nullopt;
    }
    std::uint32_t width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        error = "PNG size is out of range";
        return std::nullopt;
    }
    return Vec2{float(width), float(height)};
}

}  // namespace engine::resources

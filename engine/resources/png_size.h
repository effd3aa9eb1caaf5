#pragma once
// The size a PNG file declares in its header chunk, read without decoding the image.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine::resources {

// Bytes a PNG needs for its size: signature, then the IHDR chunk up to and including its CRC.
constexpr size_t kPngHeaderBytes = 8 + 8 + 13 + 4;

// Pixel size from the IHDR chunk at the start of `bytes` (at least the first kPngHeaderBytes of
// the file). None, with the reason in `error`, for anything a PNG decoder would refuse there.
std::optional<Vec2> pngPixelSize(std::string_view bytes, std::string& error);

}  // namespace engine::resources

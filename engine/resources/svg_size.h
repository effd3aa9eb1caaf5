#pragma once
// The size an SVG file declares on its root element, read without rasterising it.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine::resources {

// Pixel size of the root <svg>: its width and height (plain numbers, px or an absolute CSS
// unit), each falling back on its own to the viewBox size when absent or in percent. None,
// with the reason in `error`, when the text has no such root or the sizes cannot be read.
std::optional<Vec2> svgPixelSize(std::string_view text, std::string& error);

}  // namespace engine::resources

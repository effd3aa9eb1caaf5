#pragma once
// The interface font (DejaVu Sans, Latin and Cyrillic), regular and bold, found at configure
// time. Sizes are in screen pixels. Works without a display: best-fit layout runs headless.
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace engine::fonts {

// Overrides the font files (tests, deployments); empty keeps the built-in default.
void setFiles(std::string regular, std::string bold);
// Width and height in pixels of one line of UTF-8 text; zero when no font can be loaded
// (logged once).
Vec2 measure(std::string_view utf8, FontStyle style, float pixelSize);
// The distance between two baselines.
float lineHeight(FontStyle style, float pixelSize);
// Whether the font has a glyph for the code point (Cyrillic does, for example).
bool hasGlyph(char32_t codePoint, FontStyle style = FontStyle::Normal);

}  // namespace engine::fonts

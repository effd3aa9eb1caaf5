#pragma once
// Backend side of the fonts: the loaded SDL_ttf font of a style and size, for canvas_sdl.cpp.
#include "engine/render/canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::fonts {
// Null when the font cannot be loaded. Sizes are rounded to whole pixels (at least 1).
TTF_Font* sdlFont(FontStyle style, float pixelSize);
}  // namespace engine::fonts

/*
 * Opens fonts on demand and keeps them by style and whole pixel size in one process-wide library.
 * Measuring, line spacing and glyph checks all go through sdlFont, which starts SDL_ttf on first
 * use and returns null on failure; its callers turn that into zero or false. The library owns the
 * fonts, so a pointer from sdlFont is only good until the cache is next emptied.
 */
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/log.h"
#include "engine/render/fonts.h"
#include "engine/render/fonts_sdl.h"

#ifndef REDRUN_FONT_REGULAR
#error "REDRUN_FONT_REGULAR must name the regular interface font"
#endif

namespace engine::fonts {
namespace {

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

struct Library {
    std::string regular = REDRUN_FONT_REGULAR;
    std::string bold = REDRUN_FONT_BOLD;
    std::map<std::pair<int, int>, std::unique_ptr<TTF_Font, FontCloser>> open;
    bool initialised = false;
    bool reported = false;

    ~Library() {
        // Fonts must be closed before TTF_Quit, and members would be destroyed only after this
        // body.
        open.clear();
        if (initialised) TTF_Quit();
    }
};

Library& library() {
    static Library lib;
    return lib;
}

// Rounding lets near sizes share one font: 15.6 and 16.2 both give 16, while 0.2 gives 1.
int pixels(float size) {
    return std::clamp(int(std::lround(size)), 1, 2048);
}

}  // namespace

void setFiles(std::string regular, std::string bold) {
    Library& lib = library();
    // Cached fonts are keyed without their file name, so the old files' fonts would still be
    // returned if they stayed.
    lib.open.clear();
    lib.regular = regular.empty() ? REDRUN_FONT_REGULAR : std::move(regular);
    lib.bold = bold.empty() ? REDRUN_FONT_BOLD : std::move(bold);
    // A failure with the new files is logged again.
    lib.reported = false;
}

TTF_Font* sdlFont(FontStyle style, float pixelSize) {
    Library& lib = library();
    if (!lib.initialised) {
        if (TTF_Init() != 0) {
            if (!lib.reported) log::error(str("Fonts cannot be used: ", TTF_GetError()));
            lib.reported = true;
            // The library stays uninitialised, so the next call tries again without logging again.
            return nullptr;
        }
        lib.initialised = true;
    }
    auto key = std::make_pair(int(style), pixels(pixelSize));
    if (auto it = lib.open.find(key); it != lib.open.end()) return it->second.get();
    const std::string& file = style == FontStyle::Bold ? lib.bold : lib.regular;
    TTF_Font* font = TTF_OpenFont(file.c_str(), key.second);
    if (!font) {
        if (!lib.reported) log::error(str("Cannot open the font ", file, ": ", TTF_GetError()));
        lib.reported = true;
        return nullptr;
    }
    // Only a bounded number of sizes stays open: best-fit layouts try many.
    if (lib.open.size() > 64) lib.open.clear();
    // The map takes ownership here. Emptying it before this line keeps the new font from being
    // closed with the old ones.
    lib.open.emplace(key, font);
    return font;
}

Vec2 measure(std::string_view utf8, FontStyle style, float pixelSize) {
    TTF_Font* font = sdlFont(style, pixelSize);
    if (!font) return {};
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    std::string text(utf8);
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return {};
    return {float(w), float(h)};
}

float lineHeight(FontStyle style, float pixelSize) {
    TTF_Font* font = sdlFont(style, pixelSize);
    return font ? float(TTF_FontLineSkip(font)) : 0.0f;
}

bool hasGlyph(char32_t codePoint, FontStyle style) {
    // Any size would do, as the glyphs present depend on the font file.
    TTF_Font* font = sdlFont(style, 16);
    return font && TTF_GlyphIsProvided32(font, Uint32(codePoint)) != 0;
}

}  // namespace engine::fonts

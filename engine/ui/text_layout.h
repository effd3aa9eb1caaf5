#pragma once
// Breaking a text into lines inside a box and choosing the best-fit size, in canvas pixels.
// Words wrap at spaces and "\n" always breaks; a word is never split, so a word wider than the
// box takes a line of its own and overflows it (best fit then counts the text as not fitting).
// Measures with the interface font, so it runs headless.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/canvas.h"

namespace engine {

struct TextLine {
    std::string text;
    float width = 0;  // canvas pixels
};

struct TextLayout {
    int fontSize = 0;      // canvas pixels
    float lineHeight = 0;  // one line's height
    float lineStep = 0;    // from one line's top to the next one's (line spacing applied)
    std::vector<TextLine> lines;

    // The block's height: every step but the last, then one line.
    float height() const;
    float width() const;  // the widest line
    bool fits(float boxWidth, float boxHeight) const;
};

struct TextBox {
    float width = 0;   // canvas pixels; zero or less never wraps
    float height = 0;  // canvas pixels
    bool wrap = true;
    float lineSpacing = 1;
    FontStyle style = FontStyle::Normal;
};

TextLayout layOutText(std::string_view utf8, const TextBox& box, int fontSize);
// The largest whole size from maxSize down to minSize at which the text fits the box; minSize
// when none does. Text grows wider and taller with its size, so a halving search finds it.
TextLayout bestFitText(std::string_view utf8, const TextBox& box, int minSize, int maxSize);

}  // namespace engine

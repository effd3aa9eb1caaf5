/*
 * Breaks text into measured lines and searches for the largest font size whose lines fit a box.
 * Text is split at newlines into paragraphs, and each paragraph is wrapped greedily at spaces. The
 * resulting layout reports its own width and height, which the size search compares with the box,
 * laying the text out afresh for each size it tries.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/render/fonts.h"

namespace engine {
namespace {

constexpr float kSlack = 0.01f;  // measuring noise allowed at the box's edges

float widthOf(std::string_view text, FontStyle style, int size) {
    return fonts::measure(text, style, float(size)).x;
}

// Splits a paragraph at spaces; runs of spaces count as one.
std::vector<std::string_view> words(std::string_view paragraph) {
    // The pieces are views into the paragraph, so they last no longer than its text.
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < paragraph.size()) {
        std::size_t start = paragraph.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        std::size_t end = paragraph.find(' ', start);
        if (end == std::string_view::npos) end = paragraph.size();
        out.push_back(paragraph.substr(start, end - start));
        at = end;
    }
    return out;
}

void wrapParagraph(std::string_view paragraph, const TextBox& box, int size,
                   std::vector<TextLine>& out) {
    if (!box.wrap || box.width <= 0) {
        // Unwrapped text keeps its spaces as written; wrapping drops leading and trailing ones and
        // joins words with one.
        out.push_back({std::string(paragraph), widthOf(paragraph, box.style, size)});
        return;
    }
    auto list = words(paragraph);
    if (list.empty()) {
        // A blank paragraph still yields a line, so empty lines take up height.
        out.push_back({});
        return;
    }
    TextLine line{std::string(list[0]), widthOf(list[0], box.style, size)};
    for (std::size_t i = 1; i < list.size(); ++i) {
        std::string longer = line.text + " " + std::string(list[i]);
        // The joined line is measured whole rather than by adding up word widths.
        float w = widthOf(longer, box.style, size);
        if (w <= box.width + kSlack) {
            line = {std::move(longer), w};
        } else {
            out.push_back(std::move(line));
            // A word wider than the box is not broken: it stands alone on its line, and the layout
            // then fails fits().
            line = {std::string(list[i]), widthOf(list[i], box.style, size)};
        }
    }
    out.push_back(std::move(line));
}

}  // namespace

float TextLayout::height() const {
    // The last line adds its plain height, not a step: three lines of height 20 at spacing 1.5
    // take 2 * 30 + 20 = 80.
    return lines.empty() ? 0.0f : lineStep * float(lines.size() - 1) + lineHeight;
}

float TextLayout::width() const {
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    return w;
}

bool TextLayout::fits(float boxWidth, float boxHeight) const {
    return width() <= boxWidth + kSlack && height() <= boxHeight + kSlack;
}

TextLayout layOutText(std::string_view utf8, const TextBox& box, int fontSize) {
    TextLayout out;
    out.fontSize = std::max(fontSize, 1);
    out.lineHeight = fonts::lineHeight(box.style, float(out.fontSize));
    out.lineStep = out.lineHeight * box.lineSpacing;
    if (utf8.empty()) return out;
    std::size_t at = 0;
    while (true) {
        std::size_t end = utf8.find('\n', at);
        std::string_view paragraph =
            utf8.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        wrapParagraph(paragraph, box, out.fontSize, out.lines);
        if (end == std::string_view::npos) break;
        // After a final newline, `at` equals the text's size, so one more, empty paragraph is laid
        // out: "a\n" gives two lines.
        at = end + 1;
    }
    return out;
}

TextLayout bestFitText(std::string_view utf8, const TextBox& box, int minSize, int maxSize) {
    int hi = std::max(maxSize, 1);
    // A minimum above the maximum is lowered to it.
    int lo = std::clamp(minSize, 1, hi);
    TextLayout largest = layOutText(utf8, box, hi);
    if (largest.fits(box.width, box.height)) return largest;  // the usual case: short texts
    TextLayout best = layOutText(utf8, box, lo);
    if (!best.fits(box.width, box.height)) return best;  // cannot fit: stop at the smallest
    // `lo` fits and `hi` does not.
    while (hi - lo > 1) {
        // Halves the gap until the sizes are neighbours, with `best` holding the layout for `lo`.
        // From 10 and 40 it tries 25; if that fits, 32 is next, otherwise 17. This counts on a
        // size that fits meaning smaller ones fit too.
        int mid = lo + (hi - lo) / 2;
        TextLayout trial = layOutText(utf8, box, mid);
        if (trial.fits(box.width, box.height)) {
            lo = mid;
            best = std::move(trial);
        } else {
            hi = mid;
        }
    }
    return best;
}

}  // namespace engine

/*
 * Works out the pixel size of an SVG from its root start tag alone. A cursor steps over the
 * prologue and collects the raw width, height and viewBox attributes; the two lengths are then
 * converted to pixels, and the viewBox is parsed only if one of them gives no absolute size. The
 * attribute values are views into the caller's text, so nothing here may outlive it. The first
 * step to fail leaves its reason in `error` and returns none.
 */
#include "engine/resources/svg_size.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace engine::resources {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Reads one SVG number from the front of s (sign, decimals, exponent) and drops it from s.
std::optional<float> takeNumber(std::string_view& s) {
    // Works on a copy, so s is left as it was when no number is found.
    std::string_view rest = s;
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);  // from_chars takes no '+'
    // from_chars also reads "inf" and "nan", which are no SVG numbers.
    if (rest.empty() || !(rest.front() == '-' || rest.front() == '.' ||
                          (rest.front() >= '0' && rest.front() <= '9')))
        return std::nullopt;
    float value = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The first-character test lets "-inf" through, so the finite check is still needed; a value
    // too large for a float arrives as an error code instead.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    // Measured from s rather than rest, so a leading '+' is dropped too. With "10em" the 'e' has
    // no exponent digits after it, so the number is 10 and "em" stays for the caller.
    s.remove_prefix(size_t(end - s.data()));
    return value;
}

// Absent and Relative both send the caller to the viewBox, and pixels means something only for
// Pixels.
struct Length {
    enum Kind { Absent, Pixels, Relative } kind = Absent;
    float pixels = 0;
};

// A width or height attribute; percent sizes are relative to a viewport a sprite does not have.
std::optional<Length> parseLength(std::string_view name, std::optional<std::string_view> text,
                                  std::string& error) {
    // A missing attribute is a valid result, while one that is present but empty fails below as no
    // number.
    if (!text) return Length{};
    std::string_view s = trim(*text);
    std::optional<float> number = takeNumber(s);
    if (!number) {
        error = "root <svg> " + std::string(name) + " \"" + std::string(*text) + "\" is no number";
        return std::nullopt;
    }
    // Pixels per unit at 96 to the inch: "72pt" is 72 * 96 / 72 = 96 pixels. The empty entry takes
    // plain numbers, and units match in lower case only.
    static constexpr std::pair<std::string_view, float> kUnits[] = {
        {"", 1.0f},          {"px", 1.0f},          {"in", 96.0f}, {"cm", 96.0f / 2.54f},
        {"mm", 96.0f / 25.4f}, {"pt", 96.0f / 72.0f}, {"pc", 16.0f}};
    // Space between number and unit is accepted, so "10 px" reads like "10px".
    s = trim(s);
    if (s == "%") return Length{Length::Relative, 0};
    for (auto [unit, scale] : kUnits)
        if (s == unit) return Length{Length::Pixels, *number * scale};
    error = "root <svg> " + std::string(name) + " \"" + std::string(*text) + "\" has an unsupported unit";
    return std::nullopt;
}

// "min-x min-y width height", separated by spaces and/or commas.
std::optional<Vec2> parseViewBox(std::string_view s) {
    float v[4];
    for (int i = 0; i < 4; ++i) {
        s = trim(s);
        // At most one comma is dropped between numbers; a second one makes takeNumber fail. No
        // separator is needed where a sign starts the next number, as in "10-5".
        if (i > 0 && !s.empty() && s.front() == ',') s = trim(s.substr(1));
        std::optional<float> n = takeNumber(s);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    // Anything left after the fourth number makes the whole viewBox malformed.
    if (!trim(s).empty()) return std::nullopt;
    return Vec2{v[2], v[3]};
}

// A small reader for the XML prologue and the root start tag; the rest of the file is never
// looked at.
class Reader {
public:
    // A UTF-8 byte order mark is dropped here, since it would otherwise count as text before the
    // root element.
    explicit Reader(std::string_view text) : s_(text) {
        if (s_.starts_with("\xEF\xBB\xBF")) s_.remove_prefix(3);
    }

    bool atEnd() const { return s_.empty(); }
    bool startsWith(std::string_view p) const { return s_.starts_with(p); }
    // The end of input reads as '\0', which equals none of the characters callers compare with.
    char peek() const { return s_.empty() ? '\0' : s_.front(); }
    void skip(size_t n) { s_.remove_prefix(std::min(n, s_.size())); }
    void skipSpace() {
        while (!s_.empty() && isSpace(s_.front())) s_.remove_prefix(1);
    }

    // Skips past the next `end`; false when it never comes.
    bool skipPast(std::string_view end) {
        size_t at = s_.find(end);
        if (at == std::string_view::npos) return false;
        s_.remove_prefix(at + end.size());
        return true;
    }

    // Skips a <!DOCTYPE ...>, whose internal subset in [...] may hold '>' of its own.
    bool skipDeclaration() {
        // In <!DOCTYPE svg [<!ENTITY a "x>y">]> the first '>' is inside quotes and the second at
        // depth 1, so only the last one ends the declaration.
        int depth = 0;
        char quote = 0;
        for (size_t i = 0; i < s_.size(); ++i) {
            char c = s_[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            } else if (c == '>' && depth <= 0) {
                s_.remove_prefix(i + 1);
                return true;
            }
        }
        return false;
    }

    // Stops at '/' and '>' as well, so "<svg/>" gives "svg". The name is empty at the end of input
    // or when a stop character comes first.
    std::string_view takeName() {
        size_t n = 0;
        while (n < s_.size() && !isSpace(s_[n]) && s_[n] != '=' && s_[n] != '>' && s_[n] != '/')
            ++n;
        std::string_view name = s_.substr(0, n);
        s_.remove_prefix(n);
        return name;
    }

    std::optional<std::string_view> takeQuoted() {
        char quote = peek();
        if (quote != '"' && quote != '\'') return std::nullopt;
        // The value runs to the next quote of the same kind, so the other kind may appear inside
        // it. Entities are returned undecoded.
        size_t end = s_.find(quote, 1);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view value = s_.substr(1, end - 1);
        s_.remove_prefix(end + 1);
        return value;
    }

private:
    // The part not yet read; each skip or take shortens it from the front.
    std::string_view s_;
};

struct RootTag {
    std::optional<std::string_view> width, height, viewBox;
};

std::optional<RootTag> readRootTag(std::string_view text, std::string& error) {
    Reader in(text);
    for (;;) {
        in.skipSpace();
        bool ok = true;
        if (in.atEnd()) {
            error = "no root element";
            return std::nullopt;
        } else if (in.startsWith("<?")) {
            // Comments must be tested before other "<!" markup: the declaration scan would end at
            // a '>' inside the comment text.
            ok = in.skipPast("?>");
        } else if (in.startsWith("<!--")) {
            ok = in.skipPast("-->");
        } else if (in.startsWith("<!")) {
            ok = in.skipDeclaration();
        } else if (in.startsWith("<")) {
            break;
        } else {
            error = "text before the root element";
            return std::nullopt;
        }
        if (!ok) {
            error = "unterminated markup before the root element";
            return std::nullopt;
        }
    }
    in.skip(1);
    std::string_view name = in.takeName();
    size_t colon = name.find(':');  // <svg:svg> is an svg too
    std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    if (local != "svg") {
        error = "root element is <" + std::string(name) + ">, not <svg>";
        return std::nullopt;
    }
    RootTag tag;
    // Each round consumes one name="value" pair or leaves the loop. At the end of input takeName
    // returns an empty name, so an unterminated tag breaks out to the error below instead of
    // looping.
    for (;;) {
        in.skipSpace();
        if (in.startsWith(">") || in.startsWith("/>")) return tag;
        std::string_view attribute = in.takeName();
        in.skipSpace();
        if (attribute.empty() || in.peek() != '=') break;
        in.skip(1);
        in.skipSpace();
        std::optional<std::string_view> value = in.takeQuoted();
        if (!value) break;
        // Names match exactly, so a prefixed attribute is skipped, and a repeated one keeps its
        // last value.
        if (attribute == "width") tag.width = value;
        if (attribute == "height") tag.height = value;
        if (attribute == "viewBox") tag.viewBox = value;
    }
    error = "malformed or unterminated <svg> start tag";
    return std::nullopt;
}

}  // namespace

std::optional<Vec2> svgPixelSize(std::string_view text, std::string& error) {
    std::optional<RootTag> tag = readRootTag(text, error);
    if (!tag) return std::nullopt;
    std::optional<Length> width = parseLength("width", tag->width, error);
    if (!width) return std::nullopt;
    std::optional<Length> height = parseLength("height", tag->height, error);
    if (!height) return std::nullopt;

    // Each side falls back on its own, as SVG rasterisers size a file without a viewport.
    std::optional<Vec2> viewBox;
    // With two absolute sides the viewBox is not even parsed, so a malformed one does no harm
    // there.
    if (width->kind != Length::Pixels || height->kind != Length::Pixels) {
        if (!tag->viewBox) {
            error = "root <svg> has no absolute width and height and no viewBox";
            return std::nullopt;
        }
        viewBox = parseViewBox(*tag->viewBox);
        if (!viewBox) {
            error = "root <svg> viewBox \"" + std::string(*tag->viewBox) + "\" is malformed";
            return std::nullopt;
        }
    }
    // viewBox is set whenever a side dereferences it, because the block above returns otherwise.
    // For width="50%" height="20" viewBox="0 0 64 32" the size is 64 by 20.
    Vec2 size{width->kind == Length::Pixels ? width->pixels : viewBox->x,
              height->kind == Length::Pixels ? height->pixels : viewBox->y};
    // Parsing lets zero and negative numbers through, from lengths and viewBox alike; they are
    // refused here.
    if (!(size.x > 0 && size.y > 0)) {
        error = "root <svg> size is not positive";
        return std::nullopt;
    }
    return size;
}

}  // namespace engine::resources

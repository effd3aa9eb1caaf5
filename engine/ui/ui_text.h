#pragma once
// An interface text: UTF-8 in the interface font, wrapped inside the element's rectangle and
// aligned in it. Best fit picks the largest size up to `maxSize` at which the text fits.
// The layout is redone whenever a field it depends on changes (fields may be set directly),
// and works headless: tests and game code can ask for the size and lines shown.
// Drawn white-on-dark in the game's look: a near-black shadow first (and with `outline` a dark
// rim all round), then the text.
#include <string>
#include <vector>

#include "engine/ui/text_layout.h"
#include "engine/ui/ui_element.h"

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::FontStyle, {"Normal", engine::FontStyle::Normal},
                  {"Bold", engine::FontStyle::Bold});
ENGINE_ENUM_NAMES(engine::TextAlignment, {"UpperLeft", engine::TextAlignment::UpperLeft},
                  {"UpperCenter", engine::TextAlignment::UpperCenter},
                  {"UpperRight", engine::TextAlignment::UpperRight},
                  {"MiddleLeft", engine::TextAlignment::MiddleLeft},
                  {"MiddleCenter", engine::TextAlignment::MiddleCenter},
                  {"MiddleRight", engine::TextAlignment::MiddleRight},
                  {"LowerLeft", engine::TextAlignment::LowerLeft},
                  {"LowerCenter", engine::TextAlignment::LowerCenter},
                  {"LowerRight", engine::TextAlignment::LowerRight});

namespace engine {

class UIText : public UIElement {
public:
    static constexpr std::string_view kTypeName = "UIText";
    std::string text;
    Color color = Color::white();
    int fontSize = 40;  // canvas pixels, used without best fit
    FontStyle fontStyle = FontStyle::Normal;
    bool bestFit = false;
    int minSize = 10;  // best fit's smallest size
    int maxSize = 40;  // best fit's largest size
    TextAlignment alignment = TextAlignment::MiddleCenter;
    float lineSpacing = 1;
    bool wrap = true;
    bool shadow = true;
    bool outline = false;  // a dark rim all round: for counters over busy or pale backdrops

    static void describe(Settings<UIText>& s) {
        s.inherit<UIElement>()
            .field("text", &UIText::text)
            .field("color", &UIText::color)
            .field("fontSize", &UIText::fontSize)
            .range(1, 1000)
            .field("fontStyle", &UIText::fontStyle)
            .field("bestFit", &UIText::bestFit)
            .field("minSize", &UIText::minSize)
            .range(1, 1000)
            .field("maxSize", &UIText::maxSize)
            .range(1, 1000)
            .field("alignment", &UIText::alignment)
            .field("lineSpacing", &UIText::lineSpacing)
            .range(0, 10)
            .field("wrap", &UIText::wrap)
            .field("shadow", &UIText::shadow)
            .field("outline", &UIText::outline);
    }

    void setText(std::string value) { text = std::move(value); }
    void setColor(Color value) { color = value; }
    void setFontSize(int value) { fontSize = value; }
    void setMaxSize(int value) { maxSize = value; }
    void setFontStyle(FontStyle value) { fontStyle = value; }

    // The size the text is shown at (canvas pixels) and its lines, laid out for its space
    // (in the world, a camera of the default size stands in while there is none).
    int shownFontSize() const { return layout().fontSize; }
    const std::vector<TextLine>& lines() const { return layout().lines; }
    const TextLayout& layout() const;

    void draw(DrawContext& context) override;

private:
    struct Inputs {
        std::string text;
        int fontSize = 0, minSize = 0, maxSize = 0;
        FontStyle fontStyle = FontStyle::Normal;
        bool bestFit = false, wrap = false;
        float lineSpacing = 0, boxWidth = 0, boxHeight = 0;
    };
    const TextLayout& layoutFor(float canvasPerUnit) const;

    mutable Inputs laidOut_;
    mutable TextLayout layout_;
    mutable bool valid_ = false;
};

}  // namespace engine

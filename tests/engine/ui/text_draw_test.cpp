// Interface texts on an offscreen canvas: Cyrillic has real glyphs, alignment places the
// block in its rectangle, and the shadow is drawn under the text.
#include <gtest/gtest.h>

#include "engine/render/fonts.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/ui/ui_rig.h"

namespace engine::testing {
namespace text_draw_test {
namespace {

// The lit pixels (brighter than `above`) of a screen rectangle, row by row.
struct Snapshot {
    std::vector<bool> lit;
    int count = 0;
    Vec2 centroid;  // of the lit pixels, in screen pixels
};

Snapshot snapshot(const Canvas& canvas, ScreenRect r, float above = 0.5f) {
    Snapshot s;
    Vec2 sum;
    for (int y = int(r.min.y); y < int(r.max.y); ++y)
        for (int x = int(r.min.x); x < int(r.max.x); ++x) {
            Color c = canvas.readPixel(x, y);
            bool on = (c.r + c.g + c.b) / 3 > above;
            s.lit.push_back(on);
            if (!on) continue;
            ++s.count;
            sum += Vec2{float(x), float(y)};
        }
    if (s.count) s.centroid = sum / float(s.count);
    return s;
}

int differences(const Snapshot& a, const Snapshot& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.lit.size() && i < b.lit.size(); ++i) n += a.lit[i] != b.lit[i];
    return n;
}

TEST(UITextDraw, CyrillicIsDrawnWithGlyphsNotBoxes) {
    EXPECT_TRUE(fonts::hasGlyph(U'Ж'));
    EXPECT_TRUE(fonts::hasGlyph(U'Ж', FontStyle::Bold));
    for (char32_t c : std::u32string(U"Рекорд")) EXPECT_TRUE(fonts::hasGlyph(c));
    ASSERT_FALSE(fonts::hasGlyph(U'\uE000'));  // the box stands in for it

    // A quarter of the phone screen: 120 canvas pixels draw 30 pixels high.
    UiRig rig(270, 480);
    auto& t = rig.widget<UIText>("Label", {0, 0}, {6, 1.5f});
    t.fontSize = 120;
    t.shadow = false;
    auto render = [&](const char* text) {
        t.text = text;
        rig.draw();
        return snapshot(*rig.canvas, t.rectPixels(*rig.camera));
    };
    Snapshot blank = render("");
    Snapshot word = render("Рекорд");
    Snapshot boxes = render("\uE000\uE000\uE000\uE000\uE000\uE000");

    EXPECT_EQ(blank.count, 0);
    EXPECT_GT(word.count, 150);
    EXPECT_GT(boxes.count, 150);  // the missing glyph is drawn, as a box
    EXPECT_GT(differences(word, boxes), word.count / 3);
    EXPECT_EQ(t.lines().size(), 1u);
}

TEST(UITextDraw, AlignmentPlacesTheBlockInItsRectangle) {
    struct Case {
        TextAlignment alignment;
        Vec2 where;  // expected centroid, as fractions of the rectangle from its bottom-left
    };
    const Case cases[] = {
        {TextAlignment::UpperLeft, {0.1f, 0.85f}},  {TextAlignment::MiddleCenter, {0.5f, 0.5f}},
        {TextAlignment::LowerRight, {0.9f, 0.15f}}, {TextAlignment::UpperCenter, {0.5f, 0.85f}},
        {TextAlignment::MiddleRight, {0.9f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(enumName(c.alignment));
        UiRig rig(540, 960);
        auto& t = rig.widget<UIText>("Label", {0, -1}, {5, 3});  // 960 × 576 canvas px
        t.text = "Go";
        t.fontSize = 100;
        t.alignment = c.alignment;
        rig.draw();
        ScreenRect r = t.rectPixels(*rig.camera);
        Snapshot s = snapshot(*rig.canvas, r);
        ASSERT_GT(s.count, 50);
        Vec2 f = {(s.centroid.x - r.min.x) / r.size().x, (s.centroid.y - r.min.y) / r.size().y};
        EXPECT_NEAR(f.x, c.where.x, 0.1f);
        EXPECT_NEAR(f.y, c.where.y, 0.1f);
    }
}

TEST(UITextDraw, TheShadowIsNearBlackUnderTheText) {
    UiRig rig(540, 960);
    rig.camera->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
    auto& t = rig.widget<UIText>("Label", {0, 0}, {4, 1});
    t.text = "Highscore";
    t.fontSize = 80;
    t.fontStyle = FontStyle::Bold;
    auto darkPixels = [&] {
        rig.draw();
        ScreenRect r = t.rectPixels(*rig.camera);
        int dark = 0;
        for (int y = int(r.min.y); y < int(r.max.y); ++y)
            for (int x = int(r.min.x); x < int(r.max.x); ++x)
                dark += rig.canvas->readPixel(x, y).r < 0.3f;
        return dark;
    };
    EXPECT_GT(darkPixels(), 50);
    t.shadow = false;
    EXPECT_EQ(darkPixels(), 0);
}

}  // namespace
}  // namespace text_draw_test
}  // namespace engine::testing

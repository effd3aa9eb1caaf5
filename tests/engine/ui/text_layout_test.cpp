// Interface text layout, headless: best fit picks the largest size that fits and never more
// than maxSize; words wrap inside the rectangle; the layout follows changes to its fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/fonts.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/ui/ui_rig.h"

namespace engine::testing {
namespace text_layout_test {
namespace {

// The canvas counts as 1920 pixels high whatever the screen's height, and a camera of size 5 sees
// 10 units, so 1920 / 10 = 192. A test that changes the camera size gets another box in canvas
// pixels from the same units.
constexpr float kCanvasPerUnit = 192;  // camera size 5

// A rectangle `w` × `h` canvas pixels, in world units.
Vec2 box(float w, float h) {
    return {w / kCanvasPerUnit, h / kCanvasPerUnit};
}

const char* kLong =
    "You can buy 1 bronze coin using ordinary coins. 1 bronze coin costs 1000 ordinary game coins.";

struct FitCase {
    const char* what;
    const char* text;
    Vec2 boxPixels;
    // With best fit on, only minSize and maxSize bound the result. The second case sets fontSize
    // to 200 and still expects 40.
    int fontSize, minSize, maxSize;
    int expected;  // 0: strictly between minSize and maxSize
};

TEST(UITextLayout, BestFitTakesTheLargestSizeThatFitsUpToMaxSize) {
    const FitCase cases[] = {
        {"short text, big box", "Play", {800, 400}, 40, 10, 40, 40},
        {"fontSize is not a limit", "Play", {800, 400}, 200, 10, 40, 40},
        {"long text shrinks", kLong, {700, 200}, 40, 10, 100, 0},
        {"cannot fit: stops at minSize", kLong, {60, 20}, 40, 10, 100, 10},
        {"minSize above maxSize: maxSize", kLong, {60, 20}, 40, 50, 30, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiRig rig;
        auto& t = rig.widget<UIText>("Text", {0, 0}, box(c.boxPixels.x, c.boxPixels.y));
        t.text = c.text;
        t.bestFit = true;
        t.fontSize = c.fontSize;
        t.minSize = c.minSize;
        t.maxSize = c.maxSize;
        // Here one of the limits decides, so the exact size is known. When even minSize is too big
        // for the box the result stays at minSize, and a maxSize below minSize wins: 50 and 30
        // give 30.
        if (c.expected) {
            EXPECT_EQ(t.shownFontSize(), c.expected);
            continue;
        }
        int shown = t.shownFontSize();
        EXPECT_GT(shown, c.minSize);
        EXPECT_LT(shown, c.maxSize);
        // The same box and settings as the widget's, for laying out the text by hand one size
        // larger. They have to agree with the fields the test leaves at their defaults, or the
        // last check would measure a different layout.
        TextBox b{c.boxPixels.x, c.boxPixels.y, true, 1, FontStyle::Normal};
        EXPECT_TRUE(t.layout().fits(b.width, b.height));
        EXPECT_GT(t.lines().size(), 1u);
        // One size more must overflow, which proves that the shown size is the largest that fits
        // and not just one that fits.
        EXPECT_FALSE(layOutText(c.text, b, shown + 1).fits(b.width, b.height));
    }
}

TEST(UITextLayout, WithoutBestFitTheFontSizeIsKeptAndTheTextOverflows) {
    UiRig rig;
    auto& t = rig.widget<UIText>("Text", {0, 0}, box(60, 20));
    t.text = kLong;
    t.fontSize = 55;
    EXPECT_EQ(t.shownFontSize(), 55);
    EXPECT_GT(t.layout().height(), 20);
}

TEST(UITextLayout, WordsWrapInsideTheWidthAndNewlinesBreak) {
    // The box is made as wide as the widest pair of neighbouring words, so that each pair fits on
    // a line and three words do not. The pairs are measured in bold at 40, which must match the
    // style and size the widget draws with.
    float twoWords = 0;
    for (const char* pair : {"Aaa Bbb", "Bbb Ccc", "Ccc Ddd"})
        twoWords = std::max(twoWords, fonts::measure(pair, FontStyle::Bold, 40).x);
    ASSERT_GT(twoWords, 0) << "the interface font cannot be loaded";
    struct Case {
        const char* text;
        bool wrap;
        std::vector<std::string> lines;
    };
    // When wrapping, a run of spaces becomes a single one. A doubled newline keeps its empty line,
    // while an empty text has no lines at all.
    const Case cases[] = {
        {"Aaa Bbb Ccc", true, {"Aaa Bbb", "Ccc"}},
        {"Aaa  Bbb   Ccc Ddd", true, {"Aaa Bbb", "Ccc Ddd"}},
        {"Aaa\nBbb Ccc", true, {"Aaa", "Bbb Ccc"}},
        {"Aaa\n\nBbb", true, {"Aaa", "", "Bbb"}},
        {"Aaa Bbb Ccc", false, {"Aaa Bbb Ccc"}},
        {"Aaa Bbb\nCcc", false, {"Aaa Bbb", "Ccc"}},
        {"Aaaaaaaaaaaaaaaaaaaaa Bbb", true, {"Aaaaaaaaaaaaaaaaaaaaa", "Bbb"}},  // never split
        {"", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UiRig rig;
        // Two pixels of slack keep rounding from wrapping a pair that just fits.
        auto& t = rig.widget<UIText>("Text", {0, 0}, box(twoWords + 2, 400));
        t.text = c.text;
        t.wrap = c.wrap;
        t.fontStyle = FontStyle::Bold;
        std::vector<std::string> seen;
        for (const auto& l : t.lines()) seen.push_back(l.text);
        EXPECT_EQ(seen, c.lines);
    }
}

TEST(UITextLayout, TheLayoutFollowsItsTextSizeAndCamera) {
    UiRig rig;
    auto& t = rig.widget<UIText>("Text", {0, 0}, box(700, 200));
    t.bestFit = true;
    t.maxSize = 100;
    t.text = "Play";
    EXPECT_EQ(t.shownFontSize(), 100);
    t.setText(kLong);
    int shrunk = t.shownFontSize();
    EXPECT_LT(shrunk, 100);

    // Twice the camera size halves the rectangle in canvas pixels; the screen's size does not
    // count, as canvas pixels follow the screen's height.
    rig.camera->orthographicSize = 10;
    // At size 10 a unit is 1920 / 20 = 96 canvas pixels, so the 700 × 200 box shrinks to 350 ×
    // 100.
    EXPECT_LT(t.shownFontSize(), shrunk);
    rig.camera->orthographicSize = 5;
    rig.stage.setScreenSize(540, 960);
    EXPECT_EQ(t.shownFontSize(), shrunk);
    // The object's scale enlarges the box to 1400 × 400 canvas pixels, leaving room for a larger
    // font.
    t.placement().setLocalScale({2, 2, 1});
    EXPECT_GT(t.shownFontSize(), shrunk);

    // Assigned straight to the field, without setText: the next query must still notice the
    // change.
    t.text = "Play";
    EXPECT_EQ(t.shownFontSize(), 100);
}

}  // namespace
}  // namespace text_layout_test
}  // namespace engine::testing

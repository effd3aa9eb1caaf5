/*
 * Builds the banner, interstitial and rewarded video screens out of interface widgets, in English
 * or Russian. Each build function computes an AdvertLayout from the screen size, then hands its
 * rectangles to a local Widgets builder, which places the objects under one root. The builder ends
 * with the function but the objects stay, and the caller gets references to the root and to any
 * part it changes later. Taps leave through the callbacks passed in.
 */
#include "engine/services/advert_screens.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/screen_widgets.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace engine {
namespace {

constexpr Color kAdDim{0, 0, 0, 0.75f};
constexpr Color kRed{0.86f, 0.16f, 0.18f, 1};
constexpr Color kAdFaint{0.7f, 0.72f, 0.76f, 1};

// Over the scene's interface, under the games service's screens (30000 and up).
constexpr int kBannerOrder = 29990;
constexpr int kFullScreenOrder = 29995;

struct AdvertTexts {
    const char* name;  // the house advert's own title
    const char* line;
    const char* label;  // that it is an advert
    const char* close;
    const char* skip;
    const char* rewardIn;  // followed by the seconds left
};
// Both tables are static, so the returned reference stays valid after the call.
const AdvertTexts& advertTexts(bool russian) {
    static const AdvertTexts english{
        "RED RUN", "Three worlds, ten skins, one finger. How long can you last?",
        "Advert",  "Close",
        "Skip",    "Reward in "};
    static const AdvertTexts russianTexts{
        "RED RUN",    "Три мира, десять героев, один палец. Сколько продержитесь?",
        "Реклама",    "Закрыть",
        "Пропустить", "Награда через "};
    return russian ? russianTexts : english;
}

// One advert's widgets: centred texts and the house buttons.
class Widgets : public ScreenWidgets {
public:
    using ScreenWidgets::ScreenWidgets;

    UIText& text(SceneObject& o, const ScreenRect& r, std::string value, FontStyle style, int size,
                 Color color, bool wrap = false) {
        // The base class must be named, because this function hides ScreenWidgets::text.
        return ScreenWidgets::text(o, r, std::move(value), style, size, TextAlignment::MiddleCenter,
                                   color, wrap);
    }
    // Background, label and press action all sit on the one object returned, so deactivating it
    // takes the whole button away.
    SceneObject& button(std::string name, const ScreenRect& r, std::string label, float u,
                        std::function<void()> action) {
        SceneObject& o = place(std::move(name), r);
        fill(o, r, kButtonColor);
        text(o, around(r.centre(), {r.size().x * 0.9f, r.size().y}), std::move(label),
             FontStyle::Bold, int(44 * u), kBrightColor);
        pressable(o, std::move(action));
        return o;
    }
};

// The panel every full-screen advert shows, under its own buttons.
void buildPanel(Widgets& w, const AdvertLayout& l, const AdvertTexts& t) {
    // Rectangles are in screen pixels and scale with l.unit; font sizes need u, the same unit
    // passed through canvasUnit.
    const float u = w.canvasUnit(l.unit);
    ScreenRect all{{0, 0}, l.screen};
    w.fill(w.place("Dimmer", all), all, kAdDim).blocksTouches = true;
    w.fill(w.place("Panel", l.panel), l.panel, kPanelColor);
    ScreenRect band{{l.panel.min.x, l.panel.max.y - 24 * l.unit}, l.panel.max};
    w.fill(w.place("Band", band), band, kRed);
    w.text(w.place("Title", l.title), l.title, t.name, FontStyle::Bold, int(150 * u), kRed);
    w.text(w.place("Line", l.line), l.line, t.line, FontStyle::Normal, int(56 * u), kBrightColor,
           true);
    ScreenRect label{{l.panel.min.x + 30 * l.unit, l.panel.min.y + 20 * l.unit},
                     {l.panel.min.x + 330 * l.unit, l.panel.min.y + 80 * l.unit}};
    w.text(w.place("Label", label), label, t.label, FontStyle::Normal, int(34 * u), kAdFaint);
}

}  // namespace

// --- Layout ---

AdvertLayout::AdvertLayout(Vec2 s)
    : unit(std::max(std::min(s.x / 1080.0f, s.y / 1920.0f), 0.01f)), screen(s) {
    // The unit is the smaller of the two ratios, so parts sized by it fit both ways: 1080 × 1920
    // gives 1, 1920 × 1080 gives 0.5625. It is held at 0.01 or more, which keeps sizes above zero
    // on a tiny or empty screen.
    const float margin = 60 * unit;
    panel = {{margin, s.y * 0.22f}, {s.x - margin, s.y * 0.78f}};
    const float w = panel.size().x, h = panel.size().y;
    title = around({s.x / 2, panel.max.y - h * 0.22f}, {w * 0.85f, h * 0.2f});
    line = around({s.x / 2, panel.max.y - h * 0.5f}, {w * 0.8f, h * 0.25f});
    countdown = around({s.x / 2, panel.min.y + h * 0.2f}, {w * 0.8f, h * 0.1f});
    const Vec2 button{300 * unit, 120 * unit};
    // At 1080 × 1920 this spans x 740 to 1040 and y 1760 to 1880, clear of the panel, whose top is
    // at 1497.6.
    close = around({s.x - 40 * unit - button.x / 2, s.y - 40 * unit - button.y / 2}, button);
}

ScreenRect AdvertLayout::banner(AdSize size, AdPosition position) const {
    // A smart banner spans the screen; its height follows the screen's, as on phones.
    const float h = (size == AdSize::SmartBanner ? 150 : 134) * unit;
    const float w = size == AdSize::SmartBanner ? screen.x : std::min(screen.x, 860 * unit);
    // Centred across the screen; at 1080 × 1920 a fixed banner runs from x 110 to 970, and at the
    // top its lower edge is y = 1920 - 134 = 1786.
    const float x = (screen.x - w) / 2;
    const float y = position == AdPosition::Top ? screen.y - h : 0;
    return {{x, y}, {x + w, y + h}};
}

std::string rewardInText(int seconds, bool russian) {
    return str(advertTexts(russian).rewardIn, seconds);
}

// --- Screens ---

SceneObject& buildBanner(Vec2 screen, AdSize size, AdPosition position, bool russian) {
    const AdvertLayout l(screen);
    const AdvertTexts& t = advertTexts(russian);
    const ScreenRect strip = l.banner(size, position);
    Widgets w(l.screen, kBannerOrder, "Banner advert");
    const float u = w.canvasUnit(l.unit);
    const float h = strip.size().y;
    // Taps on the strip are the advert's, not the buttons' under it.
    w.fill(w.place("Strip", strip), strip, kPanelColor).blocksTouches = true;
    ScreenRect mark{strip.min, {strip.min.x + h * 0.18f, strip.max.y}};
    w.fill(w.place("Mark", mark), mark, kRed);
    ScreenRect name{{mark.max.x + 20 * l.unit, strip.min.y},
                    {mark.max.x + 20 * l.unit + h * 2.2f, strip.max.y}};
    w.text(w.place("Name", name), name, t.name, FontStyle::Bold, int(64 * u), kRed);
    ScreenRect line{{name.max.x + 20 * l.unit, strip.min.y + h * 0.2f},
                    {strip.max.x - 20 * l.unit, strip.max.y - h * 0.2f}};
    w.text(w.place("Line", line), line, t.line, FontStyle::Normal, int(30 * u), kAdFaint, true);
    return w.root();
}

InterstitialScreen buildInterstitial(Vec2 screen, bool russian, std::function<void()> close) {
    const AdvertLayout l(screen);
    const AdvertTexts& t = advertTexts(russian);
    Widgets w(l.screen, kFullScreenOrder, "Interstitial advert");
    buildPanel(w, l, t);
    SceneObject& button =
        w.button("Close", l.close, t.close, w.canvasUnit(l.unit), std::move(close));
    // Until the caller activates the button, the dimmer blocks touches and no tap on this screen
    // closes it.
    button.setActive(false);
    return {w.root(), button};
}

VideoScreen buildVideo(Vec2 screen, bool russian, std::function<void()> skip) {
    const AdvertLayout l(screen);
    const AdvertTexts& t = advertTexts(russian);
    Widgets w(l.screen, kFullScreenOrder, "Rewarded video");
    buildPanel(w, l, t);
    const float u = w.canvasUnit(l.unit);
    UIText& countdown = w.text(w.place("Countdown", l.countdown), l.countdown, {}, FontStyle::Bold,
                               int(64 * u), kBrightColor);
    // Skip takes the rectangle Close has on an interstitial, but is active from the start.
    w.button("Skip", l.close, t.skip, u, std::move(skip));
    return {w.root(), countdown};
}

}  // namespace engine

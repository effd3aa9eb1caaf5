/*
 * Builds the service's screens in two steps. The view functions turn catalogue and profile data
 * into plain rows of text, and the layout constructors work out rectangles in screen pixels from
 * the screen's size alone. The build functions then join the two: they make a layout, place
 * widgets over it through a ScreenBuilder and return the root object. A screen is a snapshot of
 * the view and page it was given, and the caller's callbacks are moved or copied into its buttons.
 */
#include "engine/services/games_screens.h"

#include <algorithm>
#include <ctime>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/services/ad_network.h"
#include "engine/services/screen_widgets.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace engine {
namespace {

// An alpha of 0.6 leaves 40% of the scene's brightness showing through.
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kRule{0.25f, 0.27f, 0.32f, 1};
constexpr Color kFaint{0.58f, 0.6f, 0.64f, 1};
constexpr Color kDetail{0.8f, 0.82f, 0.85f, 1};
constexpr Color kGood{0.45f, 0.85f, 0.45f, 1};
constexpr Color kAccept{0.2f, 0.58f, 0.3f, 1};
constexpr Color kNameError{0.95f, 0.45f, 0.4f, 1};

// Above every scene's interface; the question above the list it may have been asked over.
constexpr int kListOrder = 30000;
constexpr int kQuestionOrder = 30001;
// The notice comes over both, so an unlock can be seen while a list or the question is open.
constexpr int kNoticeOrder = 30002;

float unitOf(Vec2 screen) {
    // The tighter side decides, so a layout made for 1080 × 1920 fits both ways: 2160 × 1920 gives
    // min(2, 1) = 1. The floor of 0.01 keeps the unit above zero for a screen of no size, as
    // ListLayout divides by a row height made from it.
    return std::max(std::min(screen.x / 1080.0f, screen.y / 1920.0f), 0.01f);
}

// One screen's widgets, with the service's dimmer and buttons.
class ScreenBuilder : public ScreenWidgets {
public:
    using ScreenWidgets::ScreenWidgets;

    // Goes in before the panel and covers the whole screen, so touches beside the panel don't
    // reach the scene.
    void dimmer() {
        ScreenRect all{{0, 0}, screen()};
        fill(place("Dimmer", all), all, kDim).blocksTouches = true;
    }
    // `r` is in screen pixels but `u` is in canvas pixels, since it only scales the font. The
    // label gets the middle 90% of the width, which keeps long texts off the edges.
    void button(std::string name, const ScreenRect& r, std::string label, Color color, float u,
                std::function<void()> action) {
        SceneObject& o = place(std::move(name), r);
        fill(o, r, color);
        ScreenRect inner = around(r.centre(), {r.size().x * 0.9f, r.size().y});
        text(o, inner, std::move(label), FontStyle::Bold, int(44 * u), TextAlignment::MiddleCenter,
             kBrightColor);
        pressable(o, std::move(action));
    }
};

}  // namespace

// Both tables are filled by position, so a field added to ServiceTexts needs its text at the same
// place in each of them. They are made on the first call and last until the program ends, so
// callers may hold the reference.
const ServiceTexts& serviceTexts(bool russian) {
    static const ServiceTexts english{"Sign in to save achievements and best times?",
                                      "Sign in",
                                      "Not now",
                                      "Achievements",
                                      "Leaderboards",
                                      "Back",
                                      "Unlocked",
                                      "Locked",
                                      "No entries yet",
                                      "Achievement unlocked",
                                      "Choose the name other players see on the boards",
                                      "Watch",
                                      "offline: this device only",
                                      "connecting…",
                                      "all players"};
    static const ServiceTexts russianTexts{"Войти, чтобы сохранять достижения и рекорды?",
                                           "Войти",
                                           "Не сейчас",
                                           "Достижения",
                                           "Таблицы рекордов",
                                           "Назад",
                                           "Получено",
                                           "Не получено",
                                           "Пока нет результатов",
                                           "Достижение получено",
                                           "Выберите имя, которое увидят другие игроки",
                                           "Смотреть",
                                           "нет связи: только это устройство",
                                           "подключение…",
                                           "все игроки"};
    return russian ? russianTexts : english;
}

std::string formatDate(std::int64_t secondsSince1970, bool russian) {
    std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
#ifdef _WIN32
    // The two platforms take the same arguments in opposite order. Both fill our own `local`
    // instead of the buffer std::localtime shares between callers.
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // Either form takes 10 characters and the closing zero for a four-digit year, so 16 is enough.
    char buffer[16];
    std::strftime(buffer, sizeof buffer, russian ? "%d.%m.%Y" : "%Y-%m-%d", &local);
    return buffer;
}

// Rows follow the catalogue's order, not the order of unlocking. An unlocked id the catalogue
// doesn't have gets no row, and if an id is there twice the first one's time is shown.
ScreenView achievementsView(const GamesCatalogue& catalogue,
                            const std::vector<UnlockedAchievement>& unlocked, bool russian) {
    const ServiceTexts& t = serviceTexts(russian);
    ScreenView view{t.achievements, {}, {}};
    for (const CatalogueAchievement& a : catalogue.achievements) {
        auto it = std::find_if(unlocked.begin(), unlocked.end(),
                               [&](const UnlockedAchievement& u) { return u.id == a.id; });
        // Starts as a locked row; a match below changes only the status and `lit`. The description
        // is shown either way.
        ScreenRow row{a.title.in(russian), t.locked, a.description.in(russian), false, {}};
        if (it != unlocked.end()) {
            row.status = str(t.unlocked, ' ', formatDate(it->time, russian));
            row.lit = true;
        }
        view.rows.push_back(std::move(row));
    }
    return view;
}

// The entries must come already ranked: the place is just the position, so the first is "1. " and
// equal scores still get different places. Every entry of the signed-in player is lit, not only
// the best.
ScreenView leaderboardView(const CatalogueEntry& board,
                           const std::vector<LeaderboardEntry>& entries, std::string_view player,
                           bool russian) {
    ScreenView view{board.name.in(russian), {}, serviceTexts(russian).noEntries};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LeaderboardEntry& e = entries[i];
        view.rows.push_back({str(i + 1, ". ", e.player),
                             str(e.score),
                             formatDate(e.time, russian),
                             e.player == player,
                             {}});
    }
    return view;
}

// `bestPerBoard` goes by index with the catalogue's leaderboards. A missing or empty element
// leaves the "no entries" row, so a shorter vector is fine and extra elements are ignored.
ScreenView allLeaderboardsView(const GamesCatalogue& catalogue,
                               const std::vector<std::optional<LeaderboardEntry>>& bestPerBoard,
                               std::string_view player, bool russian) {
    const ServiceTexts& t = serviceTexts(russian);
    ScreenView view{t.leaderboards, {}, {}};
    for (std::size_t i = 0; i < catalogue.leaderboards.size(); ++i) {
        const CatalogueEntry& board = catalogue.leaderboards[i];
        // The board's id is set even when there are no entries, so an empty board can be opened
        // too.
        ScreenRow row{board.name.in(russian), {}, t.noEntries, false, board.id};
        if (i < bestPerBoard.size() && bestPerBoard[i]) {
            const LeaderboardEntry& best = *bestPerBoard[i];
            row.status = str(best.score);
            row.detail = str(best.player, " · ", formatDate(best.time, russian));
            row.lit = best.player == player;
        }
        view.rows.push_back(std::move(row));
    }
    return view;
}

// With y up, parts are measured from the panel's bottom, and a name field adds 230 units that push
// the question text up. At 1080 × 1920 with a name the panel is 900 × 790 and spans y 565 to 1355:
// buttons 615 to 745, error 770 to 855, field 865 to 975, text 1005 to 1295.
QuestionLayout::QuestionLayout(Vec2 screen, bool withName) : unit(unitOf(screen)) {
    const float field = withName ? 230 * unit : 0;
    Vec2 size{std::min(900 * unit, screen.x * 0.92f), 560 * unit + field};
    panel = around(screen * 0.5f, size);
    text = {{panel.min.x + 50 * unit, panel.min.y + 210 * unit + field},
            {panel.max.x - 50 * unit, panel.max.y - 60 * unit}};
    if (withName) {
        name = {{panel.min.x + 50 * unit, panel.min.y + 300 * unit},
                {panel.max.x - 50 * unit, panel.min.y + 410 * unit}};
        nameError = {{panel.min.x + 50 * unit, panel.min.y + 205 * unit},
                     {panel.max.x - 50 * unit, panel.min.y + 290 * unit}};
    }
    // The 150 units are three gaps of 50: left, middle and right. A 900 wide panel gives two
    // buttons of 375.
    float width = (size.x - 150 * unit) / 2;
    Vec2 buttonSize{width, 130 * unit};
    float y = panel.min.y + 50 * unit + buttonSize.y / 2;
    notNow = around({panel.min.x + 50 * unit + width / 2, y}, buttonSize);
    signIn = around({panel.max.x - 50 * unit - width / 2, y}, buttonSize);
}

// The heading hangs from the panel's top and the buttons stand on its bottom; the list takes what
// is left, so those must be set first. At 1080 × 1920 the list runs from y 220 to 1730, and 1510 /
// 150 gives 10 rows. A taller 1080 × 2400 screen gives 1990 / 150, so 13.
ListLayout::ListLayout(Vec2 screen) : unit(unitOf(screen)) {
    float margin = 40 * unit;
    panel = {{margin, margin}, {screen.x - margin, screen.y - margin}};
    heading = {{panel.min.x + margin, panel.max.y - 130 * unit},
               {panel.max.x - margin, panel.max.y - 30 * unit}};
    Vec2 buttonSize{360 * unit, 110 * unit};
    float y = panel.min.y + margin + buttonSize.y / 2;
    back = around({screen.x / 2, y}, buttonSize);
    Vec2 arrowSize{150 * unit, 110 * unit};
    previous = around({panel.min.x + margin + arrowSize.x / 2, y}, arrowSize);
    next = around({panel.max.x - margin - arrowSize.x / 2, y}, arrowSize);
    list = {{panel.min.x + margin, back.max.y + 30 * unit},
            {panel.max.x - margin, heading.min.y - 20 * unit}};
    rowHeight = 150 * unit;
    // At least one row, however small the list, because pageCount divides by this.
    rowsPerPage = std::max(1, int(list.size().y / rowHeight));
}

// At 1080 × 1920 with nothing kept the panel spans y 1680 to 1850, 70 units below the top. The
// badge is 122 wide to be square: the panel's 170 less two pads of 24.
NoticeLayout::NoticeLayout(Vec2 screen, float keptTop) : unit(unitOf(screen)) {
    Vec2 size{std::min(860 * unit, screen.x * 0.92f), 170 * unit};
    panel = around({screen.x / 2, screen.y - keptTop - 70 * unit - size.y / 2}, size);
    const float pad = 24 * unit;
    badge = {{panel.min.x + pad, panel.min.y + pad},
             {panel.min.x + pad + 122 * unit, panel.max.y - pad}};
    heading = {{badge.max.x + pad, panel.max.y - pad - 52 * unit},
               {panel.max.x - pad, panel.max.y - pad}};
    title = {{badge.max.x + pad, panel.min.y + pad}, {panel.max.x - pad, heading.min.y - 6 * unit}};
}

// Flush with the row's right end and 20 units short of its top and bottom. buildList ends the
// row's texts to the left of it.
ScreenRect ListLayout::watch(int indexOnPage) const {
    const ScreenRect r = row(indexOnPage);
    const Vec2 size{230 * unit, rowHeight - 40 * unit};
    return around({r.max.x - size.x / 2, r.centre().y}, size);
}

// Row 0 is at the top, so y falls as the index grows: with the list's top at 1730, row 0 is 1580
// to 1730 and row 9 is 230 to 380. The index isn't checked against rowsPerPage.
ScreenRect ListLayout::row(int indexOnPage) const {
    float top = list.max.y - rowHeight * float(indexOnPage);
    return {{list.min.x, top - rowHeight}, {list.max.x, top}};
}

// Rounds up, with one page even for no rows: at 10 per page, 0 and 10 rows give 1 page and 11 give
// 2.
int ListLayout::pageCount(std::size_t rows) const {
    auto per = std::size_t(rowsPerPage);
    return std::max(1, int((rows + per - 1) / per));
}

SceneObject& buildQuestion(Vec2 screen, bool russian, QuestionButtons buttons,
                           const NameField* name) {
    const ServiceTexts& t = serviceTexts(russian);
    QuestionLayout l(screen, name != nullptr);
    ScreenBuilder b(screen, kQuestionOrder, "Sign-in question");
    // Rectangles stay in screen pixels, while font sizes are in canvas pixels and need this second
    // unit.
    const float u = b.canvasUnit(l.unit);
    b.dimmer();
    b.fill(b.place("Panel", l.panel), l.panel, kPanelColor);
    UIText& text = b.text(b.place("Question", l.text), l.text, name ? t.nameQuestion : t.question,
                          FontStyle::Bold, int(56 * u), TextAlignment::UpperCenter, kBrightColor);
    text.minSize = int(24 * u);
    text.wrap = true;
    text.lineSpacing = 1.1f;
    if (name) {
        // The field shows what was typed with a caret after it.
        SceneObject& field = b.place("Name", l.name);
        b.fill(field, l.name, kButtonColor);
        ScreenRect inner = around(l.name.centre(), {l.name.size().x * 0.94f, l.name.size().y});
        b.text(field, inner, name->name + "|", FontStyle::Normal, int(48 * u),
               TextAlignment::MiddleLeft, kBrightColor);
        if (!name->error.empty()) {
            UIText& error =
                b.text(b.place("Name error", l.nameError), l.nameError, name->error,
                       FontStyle::Normal, int(34 * u), TextAlignment::UpperLeft, kNameError);
            error.wrap = true;
            error.minSize = int(20 * u);
        }
    }
    b.button("Not now", l.notNow, t.notNow, kButtonColor, u, std::move(buttons.notNow));
    b.button("Sign in", l.signIn, t.signIn, kAccept, u, std::move(buttons.signIn));
    return b.root();
}

// `page` counts from 0 and must be below pageCount for these rows; it is not clamped here. Turning
// a page means building the list again with another number.
SceneObject& buildList(Vec2 screen, const ScreenView& view, int page, bool russian,
                       ListButtons buttons) {
    ListLayout l(screen);
    ScreenBuilder b(screen, kListOrder, view.heading);
    const float su = l.unit;               // screen pixels
    const float u = b.canvasUnit(l.unit);  // canvas pixels
    b.dimmer();
    b.fill(b.place("Panel", l.panel), l.panel, kPanelColor);
    const int pages = l.pageCount(view.rows.size());
    std::string heading = view.heading;
    if (pages > 1) heading += str("  ", page + 1, "/", pages);
    b.text(b.place("Heading", l.heading), l.heading, heading, FontStyle::Bold, int(64 * u),
           TextAlignment::MiddleCenter, kBrightColor);

    if (view.rows.empty())
        b.text(b.place("Empty", l.row(0)), l.row(0), view.emptyText, FontStyle::Normal, int(40 * u),
               TextAlignment::MiddleCenter, kFaint);
    // Callbacks get the index in the whole view, not on the page: with 10 rows a page, the fourth
    // row of page 1 is index 13.
    const std::size_t first = std::size_t(page) * std::size_t(l.rowsPerPage);
    for (int i = 0; i < l.rowsPerPage && first + std::size_t(i) < view.rows.size(); ++i) {
        const std::size_t index = first + std::size_t(i);
        const ScreenRow& row = view.rows[index];
        const ScreenRect r = l.row(i);
        SceneObject& line = b.place(row.title, r);
        if (buttons.openRow) {
            // A clear image under the row's texts gives the button its rectangle.
            b.fill(line, r, {0, 0, 0, 0});
            // Each row needs its own copy, and the lambda must not refer to `buttons`, which is
            // gone once this function returns.
            auto open = buttons.openRow;
            b.pressable(line, [open, index] { open(index); });
        }
        const float top = r.max.y;
        const float lineHigh = 50 * su;
        // A watchable row keeps its right end for the button.
        const float right = row.watchable && buttons.watch ? l.watch(i).min.x - 24 * su : r.max.x;
        if (row.watchable && buttons.watch) {
            auto watch = buttons.watch;
            b.button(str("Watch ", index), l.watch(i), serviceTexts(russian).watch, kAccept,
                     u * 0.75f, [watch, index] { watch(index); });
        }
        // The status gets 45% of the row's width, or 30% beside a watch button. On a row from x 80
        // to 1000 that is 586 to 1000, or 470 to 746 with the button.
        ScreenRect statusBox{
            {right - r.size().x * (right < r.max.x ? 0.3f : 0.45f), top - 18 * su - lineHigh},
            {right, top - 18 * su}};
        UIText& status =
            b.text(b.place("Status", statusBox, &line), statusBox, row.status, FontStyle::Normal,
                   int(34 * u), TextAlignment::UpperRight, row.lit ? kGood : kFaint);
        // The status is made before the title because the title takes the width the status's text
        // really leaves. With a status 200 pixels wide ending at 1000, the title may run to 770 at
        // unit 1.
        const float statusWidth = row.status.empty() ? 0 : status.layout().width() / b.k();
        ScreenRect titleBox{{r.min.x, top - 14 * su - lineHigh},
                            {right - statusWidth - 30 * su, top - 14 * su}};
        b.text(b.place("Title", titleBox, &line), titleBox, row.title, FontStyle::Bold, int(40 * u),
               TextAlignment::UpperLeft, row.lit ? kBrightColor : kFaint);
        if (!row.detail.empty()) {
            // Two lines at most, the second cut short with an ellipsis.
            TextBox box{(right - r.min.x) * b.k(), 0, true, 1.15f, FontStyle::Normal};
            // Broken at the width, size and line spacing the widget below uses, so the lines cut
            // here are the lines drawn.
            TextLayout detail = layOutText(row.detail, box, int(30 * u));
            std::string shown;
            for (std::size_t n = 0; n < detail.lines.size() && n < 2; ++n)
                shown += str(n ? "\n" : "", detail.lines[n].text);
            if (detail.lines.size() > 2) shown += "…";
            ScreenRect detailBox{{r.min.x, r.min.y + 4 * su}, {right, top - 66 * su}};
            UIText& text =
                b.text(b.place("Detail", detailBox, &line), detailBox, shown, FontStyle::Normal,
                       int(30 * u), TextAlignment::UpperLeft, kDetail);
            // A fitted size would no longer match the size the lines were broken for.
            text.bestFit = false;
            text.lineSpacing = 1.15f;
        }
        ScreenRect rule{{r.min.x, r.min.y}, {r.max.x, r.min.y + 2 * su}};
        b.fill(b.place("Rule", rule, &line), rule, kRule);
    }

    const ServiceTexts& t = serviceTexts(russian);
    b.button("Back", l.back, t.back, kButtonColor, u, std::move(buttons.back));
    // The arrows are left out at the ends, so `previous` and `next` are never called without a
    // page to go to. A single page has neither.
    if (page > 0)
        b.button("Previous", l.previous, "<", kButtonColor, u, std::move(buttons.previous));
    if (page + 1 < pages) b.button("Next", l.next, ">", kButtonColor, u, std::move(buttons.next));
    return b.root();
}

SceneObject& buildNotice(Vec2 screen, const std::string& title, bool russian) {
    // The banner's strip is read once, here: a banner that opens later doesn't move a notice
    // already built. No dimmer is made either, as the scene stays in play.
    NoticeLayout l(screen, advertInsets().top);
    ScreenBuilder b(screen, kNoticeOrder, "Achievement notice");
    const float u = b.canvasUnit(l.unit);
    b.fill(b.place("Panel", l.panel), l.panel, kPanelColor);
    b.fill(b.place("Badge", l.badge), l.badge, kAccept);
    b.text(b.place("Heading", l.heading), l.heading, serviceTexts(russian).achievementUnlocked,
           FontStyle::Normal, int(36 * u), TextAlignment::MiddleLeft, kGood);
    b.text(b.place("Title", l.title), l.title, title, FontStyle::Bold, int(46 * u),
           TextAlignment::MiddleLeft, kBrightColor);
    return b.root();
}

}  // namespace engine

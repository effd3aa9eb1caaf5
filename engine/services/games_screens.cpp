#include "engine/services/games_screens.h"

#include <algorithm>
#include <ctime>

#include "engine/core/log.h"
#include "engine/render/canvas.h"
#include "engine/render/fonts.h"
#include "engine/ui/text_layout.h"

namespace engine {
namespace {

constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kPanel{0.12f, 0.13f, 0.17f, 0.97f};
constexpr Color kRule{0.25f, 0.27f, 0.32f, 1};
constexpr Color kBright{1, 1, 1, 1};
constexpr Color kFaint{0.58f, 0.6f, 0.64f, 1};
constexpr Color kDetail{0.8f, 0.82f, 0.85f, 1};
constexpr Color kGood{0.45f, 0.85f, 0.45f, 1};
constexpr Color kButton{0.3f, 0.32f, 0.38f, 1};
constexpr Color kAccept{0.2f, 0.58f, 0.3f, 1};

float unitOf(Vec2 screen) {
    return std::max(std::min(screen.x / 1080.0f, screen.y / 1920.0f), 0.01f);
}

// A rectangle of the given size centred at a point.
ScreenRect around(Vec2 centre, Vec2 size) {
    return {centre - size * 0.5f, centre + size * 0.5f};
}

// The size that keeps one line of text within `width`.
float fitted(std::string_view text, FontStyle style, float size, float width) {
    float w = fonts::measure(text, style, size).x;
    return w > width && w > 0 ? size * width / w : size;
}

void textAt(Canvas& canvas, std::string_view text, FontStyle style, float size, Vec2 topLeft,
            Color color) {
    if (!text.empty()) canvas.drawText(text, style, size, topLeft, color);
}

void centredText(Canvas& canvas, std::string_view text, FontStyle style, float size,
                 const ScreenRect& box, Color color) {
    size = fitted(text, style, size, box.size().x * 0.9f);
    Vec2 extent = fonts::measure(text, style, size);
    Vec2 c = box.centre();
    textAt(canvas, text, style, size, {c.x - extent.x / 2, c.y + extent.y / 2}, color);
}

void button(Canvas& canvas, const ScreenRect& r, std::string_view label, Color fill, float unit) {
    canvas.fillRect(r.min, r.max, fill);
    centredText(canvas, label, FontStyle::Bold, 44 * unit, r, kBright);
}

void dimBehind(Canvas& canvas) {
    canvas.fillRect({0, 0}, {float(canvas.width()), float(canvas.height())}, kDim);
}

Vec2 canvasSize(const Canvas& canvas) {
    return {float(canvas.width()), float(canvas.height())};
}

}  // namespace

const ServiceTexts& serviceTexts(bool russian) {
    static const ServiceTexts english{"Sign in to save achievements and best times?",
                                      "Sign in",
                                      "Not now",
                                      "Achievements",
                                      "Leaderboards",
                                      "Back",
                                      "Unlocked",
                                      "Locked",
                                      "No entries yet"};
    static const ServiceTexts russianTexts{"Войти, чтобы сохранять достижения и рекорды?",
                                           "Войти",
                                           "Не сейчас",
                                           "Достижения",
                                           "Таблицы рекордов",
                                           "Назад",
                                           "Получено",
                                           "Не получено",
                                           "Пока нет результатов"};
    return russian ? russianTexts : english;
}

std::string formatDate(std::int64_t secondsSince1970, bool russian) {
    std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char buffer[16];
    std::strftime(buffer, sizeof buffer, russian ? "%d.%m.%Y" : "%Y-%m-%d", &local);
    return buffer;
}

ScreenView achievementsView(const GamesCatalogue& catalogue,
                            const std::vector<UnlockedAchievement>& unlocked, bool russian) {
    const ServiceTexts& t = serviceTexts(russian);
    ScreenView view{t.achievements, {}, {}};
    for (const CatalogueAchievement& a : catalogue.achievements) {
        auto it = std::find_if(unlocked.begin(), unlocked.end(),
                               [&](const UnlockedAchievement& u) { return u.id == a.id; });
        ScreenRow row{a.title.in(russian), t.locked, a.description.in(russian), false, {}};
        if (it != unlocked.end()) {
            row.status = str(t.unlocked, ' ', formatDate(it->time, russian));
            row.lit = true;
        }
        view.rows.push_back(std::move(row));
    }
    return view;
}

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

ScreenView allLeaderboardsView(const GamesCatalogue& catalogue,
                               const std::vector<std::optional<LeaderboardEntry>>& bestPerBoard,
                               std::string_view player, bool russian) {
    const ServiceTexts& t = serviceTexts(russian);
    ScreenView view{t.leaderboards, {}, {}};
    for (std::size_t i = 0; i < catalogue.leaderboards.size(); ++i) {
        const CatalogueEntry& board = catalogue.leaderboards[i];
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

QuestionLayout::QuestionLayout(Vec2 screen) : unit(unitOf(screen)) {
    Vec2 size{std::min(900 * unit, screen.x * 0.92f), 560 * unit};
    panel = around(screen * 0.5f, size);
    text = {{panel.min.x + 50 * unit, panel.min.y + 210 * unit},
            {panel.max.x - 50 * unit, panel.max.y - 60 * unit}};
    float width = (size.x - 150 * unit) / 2;
    Vec2 buttonSize{width, 130 * unit};
    float y = panel.min.y + 50 * unit + buttonSize.y / 2;
    notNow = around({panel.min.x + 50 * unit + width / 2, y}, buttonSize);
    signIn = around({panel.max.x - 50 * unit - width / 2, y}, buttonSize);
}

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
    rowsPerPage = std::max(1, int(list.size().y / rowHeight));
}

ScreenRect ListLayout::row(int indexOnPage) const {
    float top = list.max.y - rowHeight * float(indexOnPage);
    return {{list.min.x, top - rowHeight}, {list.max.x, top}};
}

int ListLayout::pageCount(std::size_t rows) const {
    auto per = std::size_t(rowsPerPage);
    return std::max(1, int((rows + per - 1) / per));
}

void drawQuestion(Canvas& canvas, bool russian) {
    const ServiceTexts& t = serviceTexts(russian);
    QuestionLayout l(canvasSize(canvas));
    dimBehind(canvas);
    canvas.fillRect(l.panel.min, l.panel.max, kPanel);
    TextBox box{l.text.size().x, l.text.size().y, true, 1.1f, FontStyle::Bold};
    TextLayout text = bestFitText(t.question, box, int(24 * l.unit), int(56 * l.unit));
    float y = l.text.max.y;
    for (const TextLine& line : text.lines) {
        float x = l.text.centre().x - line.width / 2;
        textAt(canvas, line.text, FontStyle::Bold, float(text.fontSize), {x, y}, kBright);
        y -= text.lineStep;
    }
    button(canvas, l.notNow, t.notNow, kButton, l.unit);
    button(canvas, l.signIn, t.signIn, kAccept, l.unit);
}

void drawList(Canvas& canvas, const ScreenView& view, int page, bool russian) {
    ListLayout l(canvasSize(canvas));
    const float u = l.unit;
    dimBehind(canvas);
    canvas.fillRect(l.panel.min, l.panel.max, kPanel);
    int pages = l.pageCount(view.rows.size());
    std::string heading = view.heading;
    if (pages > 1) heading += str("  ", page + 1, "/", pages);
    centredText(canvas, heading, FontStyle::Bold, 64 * u, l.heading, kBright);

    if (view.rows.empty())
        centredText(canvas, view.emptyText, FontStyle::Normal, 40 * u, l.row(0), kFaint);
    const std::size_t first = std::size_t(page) * std::size_t(l.rowsPerPage);
    for (int i = 0; i < l.rowsPerPage && first + std::size_t(i) < view.rows.size(); ++i) {
        const ScreenRow& row = view.rows[first + std::size_t(i)];
        ScreenRect r = l.row(i);
        float statusSize = fitted(row.status, FontStyle::Normal, 34 * u, r.size().x * 0.45f);
        float statusWidth = fonts::measure(row.status, FontStyle::Normal, statusSize).x;
        textAt(canvas, row.status, FontStyle::Normal, statusSize,
               {r.max.x - statusWidth, r.max.y - 18 * u}, row.lit ? kGood : kFaint);
        float titleWidth = r.size().x - statusWidth - 30 * u;
        textAt(canvas, row.title, FontStyle::Bold,
               fitted(row.title, FontStyle::Bold, 40 * u, titleWidth), {r.min.x, r.max.y - 14 * u},
               row.lit ? kBright : kFaint);
        TextBox box{r.size().x, 0, true, 1.15f, FontStyle::Normal};
        TextLayout detail = layOutText(row.detail, box, int(30 * u));
        float y = r.max.y - 66 * u;
        for (std::size_t n = 0; n < detail.lines.size() && n < 2; ++n) {
            std::string line = detail.lines[n].text;
            if (n == 1 && detail.lines.size() > 2) line += "…";
            textAt(canvas, line, FontStyle::Normal, float(detail.fontSize), {r.min.x, y}, kDetail);
            y -= detail.lineStep;
        }
        canvas.fillRect({r.min.x, r.min.y}, {r.max.x, r.min.y + 2 * u}, kRule);
    }

    const ServiceTexts& t = serviceTexts(russian);
    button(canvas, l.back, t.back, kButton, u);
    if (page > 0) button(canvas, l.previous, "<", kButton, u);
    if (page + 1 < pages) button(canvas, l.next, ">", kButton, u);
}

}  // namespace engine

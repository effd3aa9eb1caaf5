#pragma once
// The local games service's screens over the scene: the sign-in question, the achievements,
// all leaderboards and one leaderboard, and the notice of an achievement just unlocked. What a
// screen shows (a ScreenView) is built from the catalogue and the profile apart from where it goes
// (the layouts), so tests can read what a screen says without drawing it and tap where its buttons
// are. Layouts are in screen pixels with the origin at the bottom-left and y up, as touches have
// them.
//
// A screen is made of the engine's own interface widgets (images, texts, buttons) on scene
// objects laid out on the screen, whatever the scene's camera, so the renderer draws them and
// the interface input presses them like any other: a dimmer that blocks touches under a panel
// and its buttons, on the interface layer above the scene, the question above the lists.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/services/games_catalogue.h"
#include "engine/services/games_profile.h"
#include "engine/ui/ui_element.h"

namespace engine {

class SceneObject;

enum class GamesScreen { None, Achievements, AllLeaderboards, Leaderboard };

struct ScreenRow {
    std::string title;       // bold, at the left
    std::string status;      // at the right of the title
    std::string detail;      // under the title, two lines at most
    bool lit = false;        // unlocked, or the signed-in player's entry: drawn bright
    std::string board;       // on the all-boards screen: the board a tap on the row opens
    bool watchable = false;  // has a button to watch the entry's run
};

struct ScreenView {
    std::string heading;
    std::vector<ScreenRow> rows;
    std::string emptyText;  // shown when there are no rows
};

// The fixed texts of the screens, in English or Russian.
struct ServiceTexts {
    std::string question, signIn, notNow;
    std::string achievements, leaderboards, back;
    std::string unlocked, locked, noEntries;
    std::string achievementUnlocked;  // the notice's heading
    // The online service's: the name question, the boards of every player.
    std::string nameQuestion, watch, offline, connecting, everyone;
};
const ServiceTexts& serviceTexts(bool russian);

// A local date: "2024-05-01", in Russian "01.05.2024".
std::string formatDate(std::int64_t secondsSince1970, bool russian);

ScreenView achievementsView(const GamesCatalogue& catalogue,
                            const std::vector<UnlockedAchievement>& unlocked, bool russian);
ScreenView leaderboardView(const CatalogueEntry& board,
                           const std::vector<LeaderboardEntry>& entries, std::string_view player,
                           bool russian);
// Every board of the catalogue with its best entry, if any.
ScreenView allLeaderboardsView(const GamesCatalogue& catalogue,
                               const std::vector<std::optional<LeaderboardEntry>>& bestPerBoard,
                               std::string_view player, bool russian);

// Where the sign-in question's parts go on a screen of this size; with a name field, the
// question asks for the name other players will see.
struct QuestionLayout {
    explicit QuestionLayout(Vec2 screen, bool withName = false);
    float unit;  // one pixel of the 1080 × 1920 interface canvas
    ScreenRect panel, text, signIn, notNow;
    ScreenRect name, nameError;  // empty without a name field
};

// What the name field of the question holds: the name typed so far and why it cannot be taken.
struct NameField {
    std::string name;
    std::string error;
};

// Where a list screen's parts go.
struct ListLayout {
    explicit ListLayout(Vec2 screen);
    float unit;
    ScreenRect panel, heading, list, back, previous, next;
    float rowHeight;
    int rowsPerPage;
    ScreenRect row(int indexOnPage) const;
    // A watchable row's button, at its right.
    ScreenRect watch(int indexOnPage) const;
    int pageCount(std::size_t rows) const;
};

// Where the notice of an unlocked achievement goes: a small panel at the top of the screen,
// below the `keptTop` screen pixels a shown banner keeps.
struct NoticeLayout {
    explicit NoticeLayout(Vec2 screen, float keptTop = 0);
    float unit;
    ScreenRect panel, badge, heading, title;
};

// What the screens' buttons do.
struct QuestionButtons {
    std::function<void()> signIn, notNow;
};
struct ListButtons {
    std::function<void()> back, previous, next;
    std::function<void(std::size_t row)> openRow;  // empty: the rows are not buttons
    std::function<void(std::size_t row)> watch;    // a watchable row's button
};

// Makes a screen's widgets now, for a screen of `screen` pixels, under one root object that
// is kept across scene loads; destroying the root closes the screen.
SceneObject& buildQuestion(Vec2 screen, bool russian, QuestionButtons buttons,
                           const NameField* name = nullptr);
SceneObject& buildList(Vec2 screen, const ScreenView& view, int page, bool russian,
                       ListButtons buttons);
// The notice takes no touches: play goes on under it.
SceneObject& buildNotice(Vec2 screen, const std::string& title, bool russian);

}  // namespace engine

/*
 * Answers sign-in, score, achievement and event requests from a profile in the platform's data
 * folder, checking ids against a catalogue in the resources. A request loads both on first use,
 * checks who is signed in, writes the profile, then posts its callback to the main-thread queue.
 * What is on screen follows from state: a stack of opened lists, the flag for the sign-in question
 * and a queue of notices. Code that changes the stack or the question calls syncHold() and then
 * show(), which rebuilds the objects; the rows come from a cached view that must be dropped when
 * its data changes.
 */
#include "engine/services/local_games_service.h"

#include <algorithm>
#include <chrono>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/platform/platform.h"
#include "engine/resources/resources.h"
#include "engine/services/screen_widgets.h"

namespace engine {
namespace {
constexpr const char* kPlayerKey = "player";
constexpr const char* kAnswerKey = "sign-in answer";
// Counted in bytes, not characters: a name in two-byte letters fills it with 48 of them.
constexpr std::size_t kLongestTypedName = 96;

// The result points into the argument, so the text passed in must outlive it. A string of blanks
// alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // For "  Ann " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters are
    // taken.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Profile failures (a full disk, a file removed under the game) are logged and the session
// goes on with what it has.
template <class F>
std::invoke_result_t<F&> profileGuarded(F&& f, std::invoke_result_t<F&> fallback) {
    try {
        return f();
    } catch (const ProfileError& e) {
        // Just ProfileError is absorbed; another kind of exception still reaches the caller.
        log::error(e.what());
        return fallback;
    }
}
// Chosen when no fallback is passed: a result of f is dropped, and the caller can't tell a failed
// write from a good one except by the log.
template <class F>
void profileGuarded(F&& f) {
    try {
        f();
    } catch (const ProfileError& e) {
        log::error(e.what());
    }
}
}  // namespace

LocalGamesService::LocalGamesService(Engine& engine) : engine_(engine) {
    engine.system<Input>().onBackWhileHeld.add(this, &LocalGamesService::onBack);
    engine.service<Screen>().onResize.add(this, &LocalGamesService::onResize);
    engine.system<Input>().onTextWhileHeld.add(this, &LocalGamesService::onText);
}

LocalGamesService::~LocalGamesService() {
    // While the engine closes, its objects and systems go too: nothing to undo then.
    if (engine_.hasQuit()) return;
    // The shown objects carry callbacks into this service, so they go before it does.
    dismiss(shownList_);
    dismiss(shownQuestion_);
    dismiss(shownNotice_);
    engine_.service<Screen>().onResize.remove(this, &LocalGamesService::onResize);
    Input& input = engine_.system<Input>();
    input.onBackWhileHeld.remove(this, &LocalGamesService::onBack);
    input.onTextWhileHeld.remove(this, &LocalGamesService::onText);
    // Gives back the hold taken in syncHold(), and just when one is outstanding; otherwise the
    // scene would go on without input.
    if (holding_) input.letGo();
    if (askName_) input.wantText(false);
}

void LocalGamesService::initialise() {
    if (initialised_) return;
    // Set before the loading, so a catalogue that fails to load is logged once and not tried again
    // by later calls.
    initialised_ = true;
    if (auto file = resources::findFile(kCatalogueFile)) {
        std::string error;
        if (auto loaded = loadGamesCatalogue(*file, error))
            catalogue_ = std::move(*loaded);
        else
            log::error(str(error, ": every achievement, board and event is unknown"));
    } else {
        log::error(str("Games service: no catalogue \"", kCatalogueFile,
                       "\" in the resource folders: every achievement, board and event is "
                       "unknown"));
    }
    // The name saved by an earlier run is read back, so a player stays signed in between runs. An
    // empty name means nobody is signed in, which is also the outcome when the read fails.
    profile_ = GamesProfile::open(platform::dataFolder() / kProfileFile);
    player_ =
        profileGuarded([&] { return profile_->value(kPlayerKey).value_or(""); }, std::string());
}

bool LocalGamesService::isSignedIn() const {
    // Const queries load the catalogue and profile on first use too, so their answer doesn't
    // depend on initialise() having been called.
    const_cast<LocalGamesService*>(this)->initialise();
    return !player_.empty();
}

// --- Answers ---

// A request made during a frame is answered at the start of the next one, never inside the
// frame that asked; a callback that fails is logged like a failing hook.
void LocalGamesService::post(std::function<void()> call) {
    // The queue can still hold this call after the service is gone. The weak pointer then fails to
    // lock and the call is skipped, which is what makes capturing "this" in posted calls workable.
    engine_.mainThread()->post([alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
        if (alive.lock()) call();
    });
}

// Moves the callback out of the caller's variable, so it can be answered once. An empty callback
// posts nothing.
void LocalGamesService::answer(std::function<void(bool)>& done, bool result) {
    if (!done) return;
    post([done = std::move(done), result] { done(result); });
}

// --- Sign-in ---

void LocalGamesService::signIn(std::function<void(bool)> done, bool playerAsked) {
    initialise();
    // Comes ahead of the signed-in check, so with refusal set even a signed-in player gets false.
    if (refuseSignIn_) {
        log::info("Games service: sign-in refused");
        answer(done, false);
        return;
    }
    if (isSignedIn()) {
        answer(done, true);
        return;
    }
    // A remembered "declined" stops just the automatic request: one made by the player asks again,
    // and one arriving while the question is open joins it instead.
    if (!playerAsked && !questionOpen_ && signInAnswer() == "declined") {
        log::info("Games service: the player declined to sign in; not asking again at start");
        answer(done, false);
        return;
    }
    waitingForAnswer_.push_back(std::move(done));
    if (questionOpen_) return;  // one question, one answer for every sign-in waiting on it
    questionOpen_ = true;
    ++timesAsked_;
    // asking_ stays false on this path, so no question is drawn; the set answer arrives through
    // the queue at the next frame, and sign-ins made until then wait on it as well.
    if (autoAnswer_) {
        post([this, accept = *autoAnswer_] { answerQuestion(accept); });
        return;
    }
    // Has to be set before the two calls below, since both read it.
    asking_ = true;
    syncHold();
    show();
}

// Settles the open question for all the sign-ins waiting on it. An answer that comes when no
// question is open, such as a second one, is ignored.
void LocalGamesService::answerQuestion(bool accept) {
    if (!questionOpen_) return;
    if (accept && askName_) {
        // With no question on screen the answer was preset, so the name comes from nextPlayer_ and
        // not from the text field.
        const bool automatic = !asking_;
        std::string name(trimmed(automatic ? nextPlayer_ : nameField_.name));
        std::string error = checkName(name);
        if (!error.empty()) {
            if (automatic) {
                log::warning(str("Games service: the name \"", name, "\" is refused: ", error));
                // Nobody is there to correct the name, so the refusal turns into a decline: it is
                // saved as one, and the waiting callbacks get false.
                accept = false;
            } else {
                // The question stays, saying what is wrong with the name.
                nameField_.error = std::move(error);
                show();
                return;
            }
        } else {
            // Kept trimmed; the sign-in below uses it, and it stays the name for a later automatic
            // answer.
            nextPlayer_ = std::move(name);
        }
    }
    questionOpen_ = false;
    asking_ = false;
    syncHold();
    // Saved for later runs, where signIn() reads it to decide whether to ask at start.
    profileGuarded(
        [&] { return profile_->setValue(kAnswerKey, accept ? "accepted" : "declined"); });
    if (accept) {
        setPlayer(nextPlayer_);
        log::info(str("Games service: signed in as ", nextPlayer_));
        signedInAs(nextPlayer_);
    } else {
        log::info("Games service: sign-in declined");
    }
    auto waiting = std::move(waitingForAnswer_);
    // A moved-from vector has no promised content, so it is emptied explicitly before new sign-ins
    // are added.
    waitingForAnswer_.clear();
    for (auto& done : waiting) answer(done, accept);
    show();
}

void LocalGamesService::setPlayer(std::optional<std::string> player) {
    player_ = player.value_or("");
    // Leaderboard rows are built with the player's name, so a view cached for the previous player
    // can't be kept.
    viewChanged();
    profileGuarded([&] {
        return profile_->setValue(kPlayerKey,
                                  player ? std::optional<std::string_view>(*player) : std::nullopt);
    });
}

// Leaves the saved sign-in answer alone: after "accepted" and a sign-out, an automatic signIn()
// asks again.
void LocalGamesService::signOut() {
    initialise();
    if (!isSignedIn()) return;
    setPlayer(std::nullopt);
    screens_.clear();
    syncHold();
    // Also clears the redraw that setPlayer() may have posted, as show() resets stale_.
    show();
    log::info("Games service: signed out");
}

// --- Requests ---

bool LocalGamesService::canSend(std::string_view what) const {
    if (isSignedIn()) return true;
    log::warning(str("Games service: ", what, " refused: nobody is signed in"));
    return false;
}

void LocalGamesService::reportScore(long long score, std::string board,
                                    std::function<void(bool)> done) {
    initialise();
    // Stays false through each refusing branch, so the callback is answered on every path and
    // exactly once.
    bool ok = false;
    // Empty on purpose: canSend() has already logged the refusal.
    if (!canSend(str("a score for \"", board, '"'))) {
    } else if (!catalogue_.leaderboard(board)) {
        log::warning(str("Games service: no leaderboard \"", board, "\" in the catalogue"));
    } else if (failReports_) {
        log::info(str("Games service: the score for \"", board, "\" fails, as set"));
    } else {
        ok = profileGuarded(
            [&] {
                if (profile_->postScore(board, player_, score, now()))
                    log::info(str("Games service: new best ", score, " on \"", board, '"'));
                // A score that is no new best still counts as delivered and answers true; false is
                // left for refusals and profile failures.
                return true;
            },
            false);
        viewChanged();
    }
    answer(done, ok);
}

void LocalGamesService::unlockAchievement(std::string id, std::function<void(bool)> done) {
    initialise();
    bool ok = false;
    if (!canSend(str("unlocking \"", id, '"'))) {
    } else if (!catalogue_.achievement(id)) {
        log::warning(str("Games service: no achievement \"", id, "\" in the catalogue"));
    } else if (failReports_) {
        log::info(str("Games service: unlocking \"", id, "\" fails, as set"));
    } else {
        ok = profileGuarded(
            [&] {
                if (profile_->unlock(id, now())) {
                    log::info(str("Games service: achievement \"", id, "\" unlocked"));
                    // Queued just when unlock() returns true; otherwise the request still answers
                    // true but shows no notice.
                    notices_.push_back(id);
                    // Starts the display for the first in the queue. With two unlocked in one
                    // frame, the second push makes the size 2, and tickNotice() brings that one up
                    // when the first has had its time.
                    if (notices_.size() == 1) showNotice();
                }
                return true;
            },
            false);
        viewChanged();
    }
    answer(done, ok);
}

void LocalGamesService::incrementEvent(std::string id, int steps) {
    initialise();
    if (!canSend(str("the event \"", id, '"'))) return;
    if (!catalogue_.event(id)) {
        log::warning(str("Games service: no event \"", id, "\" in the catalogue"));
        return;
    }
    // Zero steps pass this check; a negative count is dropped before it reaches the profile.
    if (steps < 0) {
        log::warning(str("Games service: the event \"", id, "\" only counts up (", steps, ")"));
        return;
    }
    profileGuarded([&] { return profile_->addToEvent(id, steps); }, 0LL);
}

// --- Screens ---

void LocalGamesService::showAchievements() {
    initialise();
    if (canSend("the achievements screen")) openList(GamesScreen::Achievements, {}, false);
}

void LocalGamesService::showAllLeaderboards() {
    initialise();
    if (canSend("the leaderboards screen")) openList(GamesScreen::AllLeaderboards, {}, false);
}

void LocalGamesService::showLeaderboard(std::string board) {
    initialise();
    if (!canSend(str("the screen of \"", board, '"'))) return;
    if (!catalogue_.leaderboard(board)) {
        log::warning(str("Games service: no leaderboard \"", board, "\" in the catalogue"));
        return;
    }
    openList(GamesScreen::Leaderboard, std::move(board), false);
}

// With onTop the new screen is stacked, so closing it returns to the one below at the page it was
// left on; without it the whole stack is replaced.
void LocalGamesService::openList(GamesScreen kind, std::string board, bool onTop) {
    if (!onTop) screens_.clear();
    screens_.push_back({kind, std::move(board), 0});
    view_.reset();
    syncHold();
    show();
}

void LocalGamesService::closeTop() {
    if (!screens_.empty()) screens_.pop_back();
    view_.reset();
    syncHold();
    show();
}

void LocalGamesService::turnPage(int by) {
    if (screens_.empty()) return;
    int& page = screens_.back().page;
    // On the last of 3 pages, turning by 1 gives clamp(3, 0, 2) = 2, so the page stays. The max()
    // keeps the upper bound from being -1 when there are no pages, as std::clamp needs low <=
    // high.
    page = std::clamp(page + by, 0, std::max(pageCount() - 1, 0));
    show();
}

void LocalGamesService::openRow(std::size_t index) {
    const auto& rows = openView().rows;
    // Rows without a board don't open anything. The id is copied into openList()'s by-value
    // parameter before that method drops the view that rows refers to.
    if (index < rows.size() && !rows[index].board.empty())
        openList(GamesScreen::Leaderboard, rows[index].board, true);
}

void LocalGamesService::viewChanged() {
    view_.reset();
    // What a shown screen says is made again once, at the start of the next frame.
    if (screens_.empty() || stale_) return;
    // Ten changes in one frame post a single redraw. If show() runs in between, it clears the flag
    // and the posted call does nothing.
    stale_ = true;
    post([this] {
        if (stale_) show();
    });
}

void LocalGamesService::onResize() {
    if (isShowingScreen()) show();
    if (shownNotice_) {
        // Made again for the new size; its time runs on.
        const double ends = noticeEnds_;
        // This starts a full new period, hence the saved end time put back after it.
        showNotice();
        noticeEnds_ = ends;
    }
}

// --- The notice of an unlocked achievement ---

void LocalGamesService::showNotice() {
    // Shows the front of the queue in place of the current notice; with an empty queue it just
    // takes the old one down.
    dismiss(shownNotice_);
    if (notices_.empty()) return;
    const bool ru = russian();
    const CatalogueAchievement* a = catalogue_.achievement(notices_.front());
    SceneObject& root = buildNotice(screenSize(), a ? a->title.in(ru) : notices_.front(), ru);
    // Counts the notice's time down from its own kept object, so it goes in any scene.
    root.addComponent<FrameTicker>().tick = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) tickNotice();
    };
    shownNotice_ = Ref<SceneObject>(&root);
    // Measured on the unscaled clock, so the notice also runs out while the time scale has the
    // game stopped.
    noticeEnds_ = engine_.clock().unscaledTime() + kNoticeSeconds;
}

void LocalGamesService::tickNotice() {
    if (engine_.clock().unscaledTime() < noticeEnds_) return;
    // Removed when its time is over, not when shown, so the front of the queue is the notice on
    // screen and the next one gets its own full period.
    if (!notices_.empty()) notices_.pop_front();
    showNotice();
}

std::string LocalGamesService::shownNotice() const {
    if (!shownNotice_ || notices_.empty()) return {};
    const CatalogueAchievement* a = catalogue_.achievement(notices_.front());
    return a ? a->title.in(russian()) : notices_.front();
}

// Rebuilds the top list and the question from the current state, so callers change the state
// first. Lower screens of the stack aren't built, and the notice is left as it is.
void LocalGamesService::show() {
    stale_ = false;
    dismiss(shownList_);
    dismiss(shownQuestion_);
    const Vec2 screen = screenSize();
    const bool ru = russian();
    if (!screens_.empty()) {
        const OpenedScreen& top = screens_.back();
        // The last two handlers, for opening a row and for watching one, stay empty unless the
        // kind of screen below sets them.
        ListButtons buttons{
            [this] { closeTop(); }, [this] { turnPage(-1); }, [this] { turnPage(1); }, {}, {}};
        if (top.kind == GamesScreen::AllLeaderboards)
            buttons.openRow = [this](std::size_t row) { openRow(row); };
        if (top.kind == GamesScreen::Leaderboard)
            buttons.watch = [this, board = top.board](std::size_t row) { watchRow(board, row); };
        shownList_ = Ref<SceneObject>(&buildList(screen, openView(), top.page, ru, buttons));
    }
    // Stands apart from the list, so a question can be up together with an open screen. A null
    // field pointer asks without a name.
    if (asking_)
        shownQuestion_ = Ref<SceneObject>(&buildQuestion(
            screen, ru, {[this] { answerQuestion(true); }, [this] { answerQuestion(false); }},
            askName_ ? &nameField_ : nullptr));
}

// Replaces the typed text and clears its error, but redraws nothing: a question already on screen
// keeps its look until the next show().
void LocalGamesService::askForName(bool ask, std::string suggested) {
    askName_ = ask;
    nameField_ = {std::move(suggested), {}};
}

// Typed text goes to the name field while it is on screen: a name of a line, so text stops at
// a line break, and the field holds at most a few times the longest name a server takes.
void LocalGamesService::onText() {
    if (!asking_ || !askName_) return;
    const Input& input = engine_.system<Input>();
    std::string& name = nameField_.name;
    // Erasing comes before adding, so the frame's new text isn't eaten by its own backspaces.
    // Extra erasures on an empty name are ignored.
    for (int i = 0; i < input.erasedText() && !name.empty(); ++i) {
        // One character, however many bytes it takes.
        std::size_t end = name.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        // UTF-8 continuation bytes have 10 as their top bits. For the bytes 41 C3 A9, end steps
        // back from A9 to C3 and the cut leaves 41.
        name.erase(end);
    }
    std::string_view typed = input.typedText();
    typed = typed.substr(0, typed.find_first_of("\r\n"));
    // Text that doesn't fit is dropped whole, never cut inside a character: 95 bytes plus a
    // two-byte letter is 97, so the name stays at 95.
    if (name.size() + typed.size() <= kLongestTypedName) name += typed;
    nameField_.error.clear();
    show();
}

// Clears the whole stack of lists; an open sign-in question stays up.
void LocalGamesService::closeScreens() {
    if (screens_.empty()) return;
    screens_.clear();
    view_.reset();
    syncHold();
    show();
}

// Looks through the whole stack, so a board covered by another screen counts as open.
bool LocalGamesService::isListOpen(const std::string& board) const {
    return std::any_of(screens_.begin(), screens_.end(), [&](const OpenedScreen& s) {
        return s.kind == GamesScreen::Leaderboard && s.board == board;
    });
}

void LocalGamesService::showRowOf(const std::string& board, std::size_t row) {
    if (screens_.empty() || screens_.back().kind != GamesScreen::Leaderboard ||
        screens_.back().board != board)
        return;
    // Rows count from 0: with 8 rows a page, row 17 is on page 17 / 8 = 2, the third one.
    screens_.back().page = int(row / std::size_t(listLayout().rowsPerPage));
    viewChanged();
}

// One press closes one layer, the question first. Leaving the question this way is a decline and
// is saved as such.
void LocalGamesService::onBack() {
    if (asking_)
        answerQuestion(false);
    else if (!screens_.empty())
        closeTop();
}

// Call after each change to the stack or to asking_. The holding_ flag pairs every hold() with one
// letGo(), however often this runs.
void LocalGamesService::syncHold() {
    if (askName_) engine_.system<Input>().wantText(asking_);
    bool want = isShowingScreen();
    if (want == holding_) return;
    Input& input = engine_.system<Input>();
    if (want)
        input.hold();
    else
        input.letGo();
    holding_ = want;
}

GamesScreen LocalGamesService::openScreen() const {
    return screens_.empty() ? GamesScreen::None : screens_.back().kind;
}

const std::string& LocalGamesService::openBoard() const {
    // Static, so the returned reference stays valid when no screen is open.
    static const std::string none;
    return screens_.empty() ? none : screens_.back().board;
}

int LocalGamesService::page() const {
    return screens_.empty() ? 0 : screens_.back().page;
}

int LocalGamesService::pageCount() const {
    return screens_.empty() ? 0 : listLayout().pageCount(openView().rows.size());
}

// Builds the top screen's rows once and keeps them until view_ is reset; a reference from here
// must not be used past that reset.
const ScreenView& LocalGamesService::openView() const {
    if (view_) return *view_;
    const bool ru = russian();
    ScreenView view;
    if (!screens_.empty()) {
        const OpenedScreen& top = screens_.back();
        // A profile failure yields an empty view, and that is cached like a good one until the
        // next reset.
        view = profileGuarded(
            [&] {
                switch (top.kind) {
                    case GamesScreen::Achievements:
                        return achievementsView(catalogue_, profile_->unlocked(), ru);
                    case GamesScreen::AllLeaderboards: {
                        std::vector<std::optional<LeaderboardEntry>> best;
                        for (const CatalogueEntry& board : catalogue_.leaderboards) {
                            auto entries = profile_->entries(board.id);
                            // Each board gets a slot, empty or not, so that the list stays in step
                            // with the catalogue's order. The first entry is taken as the best.
                            best.push_back(entries.empty()
                                               ? std::nullopt
                                               : std::optional<LeaderboardEntry>(entries[0]));
                        }
                        return allLeaderboardsView(catalogue_, best, player_, ru);
                    }
                    case GamesScreen::Leaderboard:
                        // boardView() has the first say; when it returns nothing, the rows come
                        // from the local profile.
                        if (auto online = boardView(top.board)) return std::move(*online);
                        if (const CatalogueEntry* board = catalogue_.leaderboard(top.board))
                            return leaderboardView(*board, profile_->entries(top.board), player_,
                                                   ru);
                        break;
                    case GamesScreen::None:
                        break;
                }
                return ScreenView{};
            },
            ScreenView{});
    }
    view_ = std::move(view);
    return *view_;
}

Vec2 LocalGamesService::screenSize() const {
    const Screen& screen = engine_.service<Screen>();
    return {float(screen.width()), float(screen.height())};
}

QuestionLayout LocalGamesService::questionLayout() const {
    return QuestionLayout(screenSize(), askName_);
}
ListLayout LocalGamesService::listLayout() const {
    return ListLayout(screenSize());
}

bool LocalGamesService::russian() const {
    return platform::isRussian();
}

std::int64_t LocalGamesService::now() const {
    using namespace std::chrono;
    // Wall-clock seconds since the Unix epoch, so times saved in the profile keep their meaning
    // between runs.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// --- What the profile holds ---

std::string LocalGamesService::playerName() const {
    const_cast<LocalGamesService*>(this)->initialise();
    return player_;
}

std::vector<std::string> LocalGamesService::unlockedAchievements() const {
    const_cast<LocalGamesService*>(this)->initialise();
    std::vector<std::string> ids;
    for (auto& a : profileGuarded([&] { return profile_->unlocked(); }, {})) ids.push_back(a.id);
    return ids;
}

// Without a player there is no best to give; the overload below takes a name and works while
// signed out.
std::optional<long long> LocalGamesService::bestScore(std::string_view board) const {
    if (!isSignedIn()) return std::nullopt;
    return bestScore(board, player_);
}

std::optional<long long> LocalGamesService::bestScore(std::string_view board,
                                                      std::string_view player) const {
    const_cast<LocalGamesService*>(this)->initialise();
    auto best = profileGuarded([&] { return profile_->best(board, player); }, std::nullopt);
    return best ? std::optional<long long>(best->score) : std::nullopt;
}

long long LocalGamesService::eventCount(std::string_view id) const {
    const_cast<LocalGamesService*>(this)->initialise();
    // Totals can be read while signed out, though adding to them needs a player. A failed read
    // gives 0, the same as a count of nothing.
    return profileGuarded([&] { return profile_->eventTotal(id); }, 0LL);
}

std::string LocalGamesService::signInAnswer() const {
    const_cast<LocalGamesService*>(this)->initialise();
    // Empty when the question was never answered or the profile can't be read; signIn() then asks.
    return profileGuarded([&] { return profile_->value(kAnswerKey).value_or(""); }, std::string());
}

bool LocalGamesService::isProfilePersistent() const {
    const_cast<LocalGamesService*>(this)->initialise();
    return profile_->isPersistent();
}

LocalGamesService* localGamesService() {
    // The pointer form of the cast gives null, not an exception, when the running service is of
    // another class, so callers must check it.
    return dynamic_cast<LocalGamesService*>(&gamesService());
}

}  // namespace engine

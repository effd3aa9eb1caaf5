#pragma once
// Our own games service, for builds without an online one and for tests: a local player
// profile (GamesProfile, "games-profile.db" in the data folder) with sign-in, achievements,
// events and leaderboards, and the service's screens over the scene (games_screens.h).
//
// - Answers come at the start of the frame after the request, through the engine's main-thread
//   queue, each inside the failure boundary.
// - The first interactive sign-in asks the player, in the game, whether to sign in. "Sign in"
//   signs in as "Player" and is kept in the profile: later sign-ins succeed without asking
//   until the player signs out. "Not now" fails that sign-in and is kept too: later sign-ins
//   at start-up fail without asking, and only one the player asked for (opening a service
//   screen) asks again. Sign-ins made while the question is on screen wait for its answer.
// - Ids are checked against the game's catalogue, the resource file kCatalogueFile: an
//   unknown one fails with a warning, as an online service refuses ids of another game.
// - While the question or a screen is open it holds the input (Input::hold), so the scene
//   under it sees no touch and no back key. A tap on the screen's buttons or the back key
//   (Escape) closes it; the back key on the question answers "Not now".
// - Headless runs draw nothing, but the question and the screens open and close all the same
//   and take taps; what is open can be read.
// - A screen is made again when what it shows or the screen's size changes; its texts are in
//   the language of when it was made.
// - An achievement newly unlocked shows a notice at the top of the screen for kNoticeSeconds of
//   real time, over any scene and across loads, taking no touches; several wait their turn.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/services/games_catalogue.h"
#include "engine/services/games_profile.h"
#include "engine/services/games_screens.h"
#include "engine/services/games_service.h"

namespace engine {

class Engine;

class LocalGamesService : public GamesService {
public:
    // The resource path of the game's catalogue (see games_catalogue.h for the format).
    static constexpr const char* kCatalogueFile = "Services/games_catalogue.json";
    static constexpr const char* kProfileFile = "games-profile.db";
    static constexpr const char* kDefaultPlayer = "Player";
    static constexpr double kNoticeSeconds = 2;

    explicit LocalGamesService(Engine& engine);
    ~LocalGamesService() override;
    LocalGamesService(const LocalGamesService&) = delete;
    LocalGamesService& operator=(const LocalGamesService&) = delete;

    // --- GamesService ---
    void initialise() override;
    bool isSignedIn() const override;
    void signIn(std::function<void(bool)> done, bool playerAsked = false) override;
    void signOut() override;
    void reportScore(long long score, std::string board, std::function<void(bool)> done) override;
    void unlockAchievement(std::string id, std::function<void(bool)> done) override;
    void incrementEvent(std::string id, int steps) override;
    void showAllLeaderboards() override;
    void showLeaderboard(std::string board) override;
    void showAchievements() override;

    // --- Configuration for tests ---
    // Sign-ins answer false without asking.
    void setRefuseSignIn(bool refuse) { refuseSignIn_ = refuse; }
    bool refusesSignIn() const { return refuseSignIn_; }
    // Score reports and unlocks answer false and keep nothing.
    void setFailReports(bool fail) { failReports_ = fail; }
    // The sign-in question is answered with `accept` without being shown, still on a later
    // frame; clearAutoAnswer() shows it again.
    void setAutoAnswer(bool accept) { autoAnswer_ = accept; }
    void clearAutoAnswer() { autoAnswer_.reset(); }
    // The name the next sign-in takes ("Player" unless set; when the question asks for a name,
    // the name an automatic answer gives).
    void setPlayerName(std::string name) { nextPlayer_ = std::move(name); }

    // --- What the profile holds ---
    std::string playerName() const;                         // empty when nobody is signed in
    std::vector<std::string> unlockedAchievements() const;  // in the order unlocked
    std::optional<long long> bestScore(std::string_view board) const;  // the signed-in player's
    std::optional<long long> bestScore(std::string_view board, std::string_view player) const;
    long long eventCount(std::string_view id) const;
    // "" until the question was answered, then "accepted" or "declined".
    std::string signInAnswer() const;
    // How often the question has been put (shown or answered automatically).
    int timesAsked() const { return timesAsked_; }
    bool isProfilePersistent() const;
    const GamesCatalogue& catalogue() const { return catalogue_; }

    // --- Screens ---
    // The question or a screen is open and holds the input.
    bool isShowingScreen() const override { return asking_ || !screens_.empty(); }
    bool isAskingToSignIn() const { return asking_; }
    // The screen on top (under the question, if that is open too).
    GamesScreen openScreen() const;
    const std::string& openBoard() const;  // the board of a Leaderboard screen
    int page() const;
    int pageCount() const;
    // What the screen on top shows, all of its rows (not only the page's).
    const ScreenView& openView() const;
    // Where its parts are, in screen pixels, on a screen of the running engine's size.
    QuestionLayout questionLayout() const;
    ListLayout listLayout() const;
    // The title of the achievement whose notice is shown now; empty when none is.
    std::string shownNotice() const;
    // The question's name field, when it asks for a name; null otherwise.
    const NameField* nameField() const { return asking_ && askName_ ? &nameField_ : nullptr; }

protected:
    // For a service in front of this one (the online one, which keeps this one's profile and
    // screens for when the server cannot be reached).

    // The view of a board's screen in place of the profile's; none shows the profile's.
    virtual std::optional<ScreenView> boardView(const std::string& board) const {
        (void)board;
        return std::nullopt;
    }
    // The button of a watchable row of a board's screen was tapped.
    virtual void watchRow(const std::string& board, std::size_t row) {
        (void)board;
        (void)row;
    }
    // The question asks for the name other players see, offering `suggested`, and takes one
    // only once checkName finds nothing wrong with it (its answer: why not, "" when fine).
    void askForName(bool ask, std::string suggested);
    virtual std::string checkName(std::string_view name) const {
        (void)name;
        return {};
    }
    // "Sign in" was taken (on screen or automatically): the player signed in under this name.
    virtual void signedInAs(const std::string& name) { (void)name; }

    Engine& engine() const { return engine_; }
    GamesProfile& profile() { return *profile_; }
    const std::string& signedInPlayer() const { return player_; }
    void post(std::function<void()> call);
    void viewChanged();
    // Closes every list screen (the question stays).
    void closeScreens();
    bool isListOpen(const std::string& board) const;
    // Turns the top screen, when it is this board's, to the page that holds the row.
    void showRowOf(const std::string& board, std::size_t row);

private:
    struct OpenedScreen {
        GamesScreen kind = GamesScreen::None;
        std::string board;
        int page = 0;
    };

    // Answers and rebuilds run at the start of the next frame, through the engine's
    // main-thread queue (post); `alive_` keeps them from reaching a service that has gone.
    void answer(std::function<void(bool)>& done, bool result);
    void answerQuestion(bool accept);
    void setPlayer(std::optional<std::string> player);
    bool canSend(std::string_view what) const;
    void openList(GamesScreen kind, std::string board, bool onTop);
    void closeTop();
    void turnPage(int by);
    void openRow(std::size_t index);
    void onBack();
    void syncHold();
    // Makes the open screens' widgets again for what is open now.
    void show();
    void onResize();
    void onText();
    void showNotice();
    void tickNotice();
    Vec2 screenSize() const;
    bool russian() const;
    std::int64_t now() const;

    Engine& engine_;
    bool initialised_ = false;
    GamesCatalogue catalogue_;
    std::unique_ptr<GamesProfile> profile_;
    std::string player_;  // the profile's signed-in player, also when its file fails

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::function<void(bool)>> waitingForAnswer_;
    bool questionOpen_ = false;  // asked, not yet answered (shown or automatic)
    bool asking_ = false;        // the question is on screen
    int timesAsked_ = 0;

    std::vector<OpenedScreen> screens_;
    mutable std::optional<ScreenView> view_;  // of the top screen; dropped when anything changes
    Ref<SceneObject> shownList_, shownQuestion_;  // the widgets' roots
    bool stale_ = false;                          // what the shown list says has changed
    bool holding_ = false;

    std::deque<std::string> notices_;  // achievement ids; the front one's notice is shown
    double noticeEnds_ = 0;            // real time
    Ref<SceneObject> shownNotice_;

    bool refuseSignIn_ = false;
    bool failReports_ = false;
    std::optional<bool> autoAnswer_;
    std::string nextPlayer_ = kDefaultPlayer;
    bool askName_ = false;
    NameField nameField_;
};

// The running engine's service when it is the local one (tests configure it), else null.
LocalGamesService* localGamesService();

}  // namespace engine

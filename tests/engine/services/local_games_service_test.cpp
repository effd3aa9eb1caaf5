// The local games service: answers on later frames, the sign-in question, requests that fail,
// the screens over the scene and what they show.
#include "engine/services/local_games_service.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>

#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "tests/engine/services/service_rig.h"

namespace engine::testing {
namespace local_games_service_test {
namespace {

using Done = std::function<void(bool)>;

// When a request was made and when its answer came.
struct Probe {
    // Zero stands for "not asked yet": both requesters below test it before they ask, so each asks
    // once. This needs a frame number above zero at the time of asking, which the test asserts.
    std::uint64_t askedIn = 0;
    std::optional<std::uint64_t> answeredIn;
    std::optional<bool> result;

    // The callback keeps `this` and the engine by reference, so the probe has to stay at the same
    // address until the answer has come.
    void ask(Engine& engine, const std::function<void(Done)>& request) {
        askedIn = engine.clock().frame();
        request([this, &engine](bool ok) {
            answeredIn = engine.clock().frame();
            result = ok;
        });
        // An answer given inside the call would have set `result` by now. The callback itself
        // can't tell the two apart, so the check stands right after the request returns.
        EXPECT_FALSE(result) << "answered inside the call";
    }
};

// Asks from its first frame, as game code does.
class Requester : public Component {
public:
    std::function<void(Done)> request;
    Probe probe;

protected:
    void onFrame() override {
        // `request` must be set before the component's first frame; the test below creates the
        // component and fills it in with no frame between.
        if (!probe.askedIn) probe.ask(engine(), request);
    }
};

// Asks at the start of the next frame, before the service's share of it, as a button's click
// does.
class EarlyRequester : public System {
public:
    explicit EarlyRequester(Engine& engine) : engine_(engine) {}
    std::function<void(Done)> request;
    Probe probe;
    void beginFrame(Engine&) override {
        // An empty `request` means "wait": the system is added before the sign-in, whose frames
        // must pass without a question from here.
        if (request && !probe.askedIn) probe.ask(engine_, request);
    }

private:
    Engine& engine_;
};

struct RequestCase {
    const char* name;
    bool signedInFirst;
    std::function<void(LocalGamesService&, Done)> request;
    // Googletest finds this by argument lookup and prints the case's name in failures instead of
    // the bytes of the struct.
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class AnswersArriveLater : public ::testing::TestWithParam<RequestCase> {};

// Two requests are made in one frame at different points. The early one is the harder case: the
// service's own share of that frame is still to come, so a service that answered whatever is
// waiting would answer a frame too soon. Asked in frame n, both must be answered in frame n + 1.
TEST_P(AnswersArriveLater, InTheFrameAfterTheRequestNeverInsideIt) {
    ServiceRig rig;
    auto& early = rig.stage.engine().addSystem<EarlyRequester>();  // before the service
    LocalGamesService& service = rig.service();
    if (GetParam().signedInFirst) rig.signIn();
    auto request = [&](Done done) { GetParam().request(service, std::move(done)); };
    auto& requester = rig.stage.createWith<Requester>("Requester");
    requester.request = request;
    // Set after the sign-in and just before the measured frame, so that both requesters ask in
    // that same frame.
    early.request = request;

    rig.stage.frame();
    for (Probe* probe : {&requester.probe, &early.probe}) {
        // Without this the next check would prove nothing: a probe that never asked has no result
        // either.
        ASSERT_NE(probe->askedIn, 0u);
        EXPECT_FALSE(probe->result) << "answered in the frame of the request";
    }
    rig.stage.frame();
    for (Probe* probe : {&requester.probe, &early.probe}) {
        ASSERT_TRUE(probe->answeredIn);
        EXPECT_EQ(*probe->answeredIn, probe->askedIn + 1);
        // An empty optional doesn't equal `true`, so this fails for a missing answer as well as
        // for a refusal.
        EXPECT_EQ(probe->result, true);
    }
}

// The three cases need a signed-in player, for then nothing waits for a tap. A first sign-in,
// which waits for the player, has its own test below.
INSTANTIATE_TEST_SUITE_P(
    Requests, AnswersArriveLater,
    ::testing::Values(RequestCase{"SignInWhileSignedIn", true,
                                  [](LocalGamesService& s, Done d) { s.signIn(std::move(d)); }},
                      RequestCase{"ReportScore", true,
                                  [](LocalGamesService& s, Done d) {
                                      s.reportScore(12, "board_green", std::move(d));
                                  }},
                      RequestCase{"UnlockAchievement", true,
                                  [](LocalGamesService& s, Done d) {
                                      s.unlockAchievement("ach_first", std::move(d));
                                  }}),
    [](const auto& test) { return std::string(test.param.name); });

// The three blocks are three starts of the game over one data folder. Each rig is destroyed at the
// end of its block, so the next one can learn of the earlier session through that folder alone.
TEST(LocalGamesService, TheFirstSignInAsksOnceAndASignInIsRemembered) {
    Stage::Options options;
    // The process id keeps test processes that run at the same time out of each other's folder.
    options.dataFolder =
        std::filesystem::temp_directory_path() / ("redrun-games-" + std::to_string(getpid()));
    {
        ServiceRig rig(options);
        LocalGamesService& service = rig.service();
        std::vector<bool> answers;
        service.signIn([&](bool ok) { answers.push_back(ok); });
        // The second request joins the open question: the count stays at one, and a single tap
        // later answers both callbacks.
        service.signIn([&](bool ok) { answers.push_back(ok); });  // waits for the same answer
        EXPECT_TRUE(service.isAskingToSignIn());
        EXPECT_EQ(service.timesAsked(), 1);
        rig.stage.frames(5);
        EXPECT_TRUE(answers.empty()) << "answered before the player did";

        // `tap` runs three frames: one for the press and two after the lift, the last of which
        // delivers the answers. They can be checked as soon as it returns.
        rig.tap(service.questionLayout().signIn);
        EXPECT_EQ(answers, (std::vector<bool>{true, true}));
        EXPECT_FALSE(service.isShowingScreen());
        EXPECT_EQ(service.playerName(), "Player");
        EXPECT_EQ(service.signInAnswer(), "accepted");

        service.signIn([&](bool ok) { answers.push_back(ok); });
        EXPECT_FALSE(service.isAskingToSignIn());
        rig.stage.frame();
        EXPECT_EQ(answers.size(), 3u);
        EXPECT_TRUE(answers.back());
        EXPECT_EQ(service.timesAsked(), 1);
    }
    {
        // The next start of the game: still signed in, nothing asked.
        ServiceRig rig(options);
        LocalGamesService& service = rig.service();
        EXPECT_TRUE(service.isSignedIn());
        std::optional<bool> answer;
        service.signIn([&](bool ok) { answer = ok; });
        rig.stage.frame();
        EXPECT_EQ(answer, true);
        // The count belongs to this service object and not to the saved profile: the question
        // asked in the first block isn't in it.
        EXPECT_EQ(service.timesAsked(), 0);

        // Signing out ends it: the next sign-in asks again.
        service.signOut();
        // Signing out takes effect inside the call; no frame is run before this check.
        EXPECT_FALSE(service.isSignedIn());
        // An empty callback is allowed. The question is left open when the block ends, and the
        // third start shows that it signed nobody in.
        service.signIn({});
        EXPECT_TRUE(service.isAskingToSignIn());
    }
    {
        ServiceRig rig(options);
        EXPECT_FALSE(rig.service().isSignedIn());
    }
    // The folder was named by the test and must last through all three rigs, so it is removed
    // here, after the last of them is gone.
    std::filesystem::remove_all(options.dataFolder);
}

enum class Decline { NotNowButton, BackKey };

class DecliningToSignIn : public ::testing::TestWithParam<Decline> {};

// The three calls differ in what they may do: the first asks, the second fails because of the
// stored "declined", and the third asks again because its second argument is true.
TEST_P(DecliningToSignIn, IsRememberedAtStartAndOnlyThePlayersOwnRequestAsksAgain) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    std::optional<bool> answer;
    service.signIn([&](bool ok) { answer = ok; });
    if (GetParam() == Decline::NotNowButton) {
        rig.tap(service.questionLayout().notNow);
    } else {
        rig.stage.input().pressBack();
        // Two frames, as after the lift in `tap`: the answer comes a frame after the key has been
        // handled.
        rig.stage.frames(2);
    }
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(service.isSignedIn());
    EXPECT_FALSE(service.isShowingScreen());
    EXPECT_EQ(service.signInAnswer(), "declined");

    // The next start's sign-in fails without asking, later, as any answer comes.
    std::optional<bool> atStart;
    // A separate variable, because `answer` already holds false and would hide an answer that
    // never came.
    service.signIn([&](bool ok) { atStart = ok; });
    EXPECT_FALSE(service.isAskingToSignIn());
    EXPECT_EQ(atStart, std::nullopt);
    rig.stage.frame();
    EXPECT_EQ(atStart, false);
    EXPECT_EQ(service.timesAsked(), 1);

    service.signIn({}, true);  // the player opened a service screen
    EXPECT_TRUE(service.isAskingToSignIn());
    EXPECT_EQ(service.timesAsked(), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, DecliningToSignIn,
                         ::testing::Values(Decline::NotNowButton, Decline::BackKey),
                         [](const auto& test) {
                             return test.param == Decline::NotNowButton ? "NotNowButton"
                                                                        : "BackKey";
                         });

TEST(LocalGamesService, ATapOutsideTheQuestionsButtonsOrOneThatSlidesOffAnswersNothing) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    std::optional<bool> answer;
    service.signIn([&](bool ok) { answer = ok; });
    QuestionLayout l = service.questionLayout();
    rig.tap(l.panel);  // the text, between the buttons' tops and the panel's top
    // The press lands on one button and the lift on the other, so neither gets a whole tap. The
    // frames between let the service see press, move and lift as separate steps.
    rig.stage.input().press(l.signIn.centre());
    rig.stage.frame();
    rig.stage.input().move(l.notNow.centre());
    rig.stage.frame();
    rig.stage.input().release();
    rig.stage.frames(2);
    // This tests for an empty optional, so a false answer would fail here just as a true one
    // would.
    EXPECT_FALSE(answer);
    EXPECT_TRUE(service.isAskingToSignIn());
}

// What a scene under the service's screens gets of the input.
class SceneInput : public Component {
public:
    // This counts frames with a touch, not touches: a finger held for three frames adds three. The
    // test therefore compares it with zero and not with a number of taps.
    int touchFrames = 0;
    int backs = 0;

protected:
    // Added and removed with the same object and method, so that a disabled scene leaves no call
    // behind in `onBack`.
    void onEnable() override { engine().system<Input>().onBack.add(this, &SceneInput::back); }
    void onDisable() override { engine().system<Input>().onBack.remove(this, &SceneInput::back); }
    void onFrame() override {
        if (engine().system<Input>().firstTouch()) ++touchFrames;
    }

private:
    void back() { ++backs; }
};

// The scene counts what reaches it while screens are opened and closed over it. Its counters must
// stay at zero until the last screen is gone, and then move, which shows that the zeros weren't
// due to a scene that hears nothing.
TEST(LocalGamesService, AnOpenScreenTakesTheTouchesAndTheBackKeyFromTheScene) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    auto& scene = rig.stage.createWith<SceneInput>("Scene");
    // The screens are refused while nobody is signed in, so this has to come before the first of
    // them is opened.
    rig.signIn();

    service.showAchievements();
    EXPECT_EQ(service.openScreen(), GamesScreen::Achievements);
    rig.tap(ScreenRect{{500, 1000}, {520, 1020}});  // on the list: nothing happens
    EXPECT_EQ(service.openScreen(), GamesScreen::Achievements);
    rig.tap(service.listLayout().back);
    EXPECT_EQ(service.openScreen(), GamesScreen::None);
    // The tap that closes the screen could still leak to the scene once nothing covers it; these
    // further frames give such a touch time to show up.
    rig.stage.frames(2);
    EXPECT_EQ(scene.touchFrames, 0) << "the scene saw the taps made on the screen";

    service.showAllLeaderboards();
    rig.stage.input().pressBack();
    rig.stage.frames(2);
    EXPECT_EQ(service.openScreen(), GamesScreen::None);
    EXPECT_EQ(scene.backs, 0);

    // Closed, the scene has its input back.
    rig.stage.input().pressBack();
    // No frame runs between the back press and this tap, whose frames serve both.
    rig.tap(ScreenRect{{500, 1000}, {520, 1020}});
    EXPECT_EQ(scene.backs, 1);
    EXPECT_GT(scene.touchFrames, 0);
}

TEST(LocalGamesService, TheAchievementsScreenShowsEveryAchievementInTheSystemLanguage) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    rig.signIn();
    // The second achievement is unlocked and the first isn't, so one screen shows both kinds of
    // row, still in the catalogue's order.
    service.unlockAchievement("ach_far", {});
    rig.stage.frame();
    struct Expected {
        const char* language;
        const char* heading;
        const char* firstTitle;
        const char* farDescription;
        const char* locked;
        std::string unlockedPrefix;
    };
    for (const Expected& e :
         {Expected{"en", "Achievements", "First steps", "Run a long way.", "Locked", "Unlocked "},
          Expected{"ru", "Достижения", "Первые шаги", "Пробегите далеко.", "Не получено",
                   "Получено "}}) {
        // The language is changed while no screen is open, and the screen is then opened anew for
        // it.
        rig.stage.setLanguage(e.language);
        service.showAchievements();
        const ScreenView& view = service.openView();
        EXPECT_EQ(view.heading, e.heading);
        ASSERT_EQ(view.rows.size(), 2u);
        EXPECT_EQ(view.rows[0].title, e.firstTitle);
        EXPECT_EQ(view.rows[0].status, e.locked);
        EXPECT_FALSE(view.rows[0].lit);
        EXPECT_EQ(view.rows[1].detail, e.farDescription);
        EXPECT_TRUE(view.rows[1].lit);
        // "Unlocked 2024-05-01" / "Получено 01.05.2024": a date of this year.
        const std::string& status = view.rows[1].status;
        // `rfind` with position 0 can match at the very start and nowhere else, so this means
        // "starts with".
        EXPECT_EQ(status.rfind(e.unlockedPrefix, 0), 0u) << status;
        // Sizes are in bytes. Both date forms have ten ASCII characters; the Russian prefix has
        // eight two-byte letters and a space, 17 bytes, so its status has 27.
        EXPECT_EQ(status.size(), e.unlockedPrefix.size() + 10) << status;
        // `language` is a plain character pointer; building a string makes this compare the text
        // and not the addresses.
        EXPECT_NE(status.find(formatDate(std::time(nullptr), e.language == std::string("ru"))),
                  std::string::npos)
            << status;
        rig.stage.input().pressBack();
        // The screen must be closed before the next language opens it again.
        rig.stage.frame();
    }
}

TEST(LocalGamesService, ABoardKeepsTheBestScoreOfEachPlayer) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    rig.signIn();
    // The list holds a lower score after a higher one (40), a repeat of the best (70) and a lower
    // one at the end (65), so neither the last score nor the sum would give 70.
    for (long long score : {50, 40, 70, 70, 65}) service.reportScore(score, "board_green", {});
    EXPECT_EQ(service.bestScore("board_green"), 70);

    service.signOut();
    // The name is changed while signed out, and the sign-in that follows takes it: later scores
    // are Anna's, while Player's stay on the board.
    service.setPlayerName("Anna");
    rig.signIn();
    service.reportScore(30, "board_green", {});
    service.reportScore(90, "board_dead", {});
    // Without a name `bestScore` answers for the signed-in player, here Anna; with a name it
    // answers for that player, signed in or not.
    EXPECT_EQ(service.bestScore("board_green"), 30);
    EXPECT_EQ(service.bestScore("board_green", "Player"), 70);
    // Anna's 90 on this board must not be taken for Player's, who never reported a score there.
    EXPECT_EQ(service.bestScore("board_dead", "Player"), std::nullopt);

    service.showLeaderboard("board_green");
    const ScreenView& board = service.openView();
    EXPECT_EQ(board.heading, "Green lands");
    ASSERT_EQ(board.rows.size(), 2u);
    EXPECT_EQ(board.rows[0].title, "1. Player");
    EXPECT_EQ(board.rows[0].status, "70");
    // Player leads with 70 but is no longer the one signed in: `lit` marks the current player's
    // row, not the best one.
    EXPECT_FALSE(board.rows[0].lit);
    EXPECT_EQ(board.rows[1].title, "2. Anna");
    EXPECT_TRUE(board.rows[1].lit);  // the signed-in player
}

TEST(LocalGamesService, TheBoardsScreenListsEveryBoardWithItsBestEntryAndOpensEach) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    rig.signIn();
    service.reportScore(41, "board_dead", {});
    service.showAllLeaderboards();
    const ScreenView& all = service.openView();
    ASSERT_EQ(all.rows.size(), 2u);
    EXPECT_EQ(all.rows[0].title, "Green lands");
    EXPECT_EQ(all.rows[0].status, "");
    EXPECT_EQ(all.rows[0].detail, "No entries yet");
    EXPECT_EQ(all.rows[1].title, "Dead lands");
    EXPECT_EQ(all.rows[1].status, "41");
    // The best entry's player comes first; the text after the separator is left unchecked.
    EXPECT_EQ(all.rows[1].detail.rfind("Player · ", 0), 0u) << all.rows[1].detail;

    // Rows count from zero, so row 1 is the second board, "board_dead".
    rig.tap(service.listLayout().row(1));
    EXPECT_EQ(service.openScreen(), GamesScreen::Leaderboard);
    EXPECT_EQ(service.openBoard(), "board_dead");
    // Back from a board that was opened from the list returns to the list; it takes a second back
    // to close the screens.
    rig.tap(service.listLayout().back);
    EXPECT_EQ(service.openScreen(), GamesScreen::AllLeaderboards);
    rig.tap(service.listLayout().back);
    EXPECT_EQ(service.openScreen(), GamesScreen::None);
    EXPECT_FALSE(rig.stage.input().isHeld());
}

TEST(LocalGamesService, AListLongerThanAPageTurnsPages) {
    std::string catalogue = R"({"leaderboards": [], "events": [], "achievements": [)";
    // The number is put between two raw strings, giving ids "a0" to "a24". The comma goes before
    // each entry but the first, since JSON allows none after the last.
    for (int i = 0; i < 25; ++i)
        catalogue += str(i ? "," : "", R"({"id": "a)", i, R"(", "title": {"en": "A", "ru": "А"},)",
                         R"("description": {"en": "D", "ru": "Д"}})");
    catalogue += "]}";
    ServiceRig rig({}, catalogue);
    LocalGamesService& service = rig.service();
    rig.signIn();
    service.showAchievements();
    const int perPage = service.listLayout().rowsPerPage;
    // More entries than fit on a page means at least two pages, which the check of `pages - 2` at
    // the end relies on.
    ASSERT_LT(perPage, 25);
    // Division rounded up: with 10 rows a page, (25 + 9) / 10 gives 3 pages, the last one half
    // full.
    const int pages = (25 + perPage - 1) / perPage;
    EXPECT_EQ(service.pageCount(), pages);

    rig.tap(service.listLayout().previous);  // not shown on the first page
    EXPECT_EQ(service.page(), 0);
    // `pages - 1` taps reach the last page; the two more must leave it there.
    for (int i = 0; i < pages + 1; ++i) rig.tap(service.listLayout().next);
    EXPECT_EQ(service.page(), pages - 1);  // none after the last
    rig.tap(service.listLayout().previous);
    EXPECT_EQ(service.page(), pages - 2);
}

struct FailingCase {
    const char* name;
    // Brings the rig into the failing state before the two requests are made; what it logs is
    // cleared and not counted.
    std::function<void(ServiceRig&)> setUp;
    const char* board;
    const char* achievement;
    const char* warning;  // a fragment of the warnings, or "" for none
    friend void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.name; }
};

class FailingRequests : public ::testing::TestWithParam<FailingCase> {};

TEST_P(FailingRequests, AnswerFalseAndKeepNothing) {
    const FailingCase& c = GetParam();
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    c.setUp(rig);
    // Cleared after `setUp`, so that the count below covers the two requests alone.
    rig.stage.log().clear();
    std::vector<bool> answers;
    // Both requests share this callback, so the size of `answers` also shows that each was
    // answered, and not twice.
    auto note = [&](bool ok) { answers.push_back(ok); };
    service.reportScore(33, c.board, note);
    service.unlockAchievement(c.achievement, note);
    rig.stage.frame();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // The player is named because in the signed-out case there is no current one to ask about.
    EXPECT_EQ(service.bestScore(c.board, "Player"), std::nullopt);
    EXPECT_TRUE(service.unlockedAchievements().empty());
    // Tests the first character: an empty string starts with its terminator, and the warning
    // checks are then skipped.
    if (*c.warning) {
        // One warning for each request, so the fragment must be words that the score's and the
        // achievement's refusals share.
        EXPECT_EQ(rig.stage.log().count(LogLevel::Warning, c.warning), 2);
        rig.stage.log().expect(LogLevel::Warning, c.warning);
        rig.stage.log().expect(LogLevel::Warning, str('"', c.board, '"'));
        rig.stage.log().expect(LogLevel::Warning, str('"', c.achievement, '"'));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingRequests,
    ::testing::Values(FailingCase{"SignedOut", [](ServiceRig&) {}, "board_green", "ach_first",
                                  "nobody is signed in"},
                      FailingCase{"FailReports",
                                  [](ServiceRig& rig) {
                                      // Signed in first, so that the requests fail because of the
                                      // switch and not for want of a player.
                                      rig.signIn();
                                      rig.service().setFailReports(true);
                                  },
                                  "board_green", "ach_first", ""},
                      FailingCase{"UnknownIds", [](ServiceRig& rig) { rig.signIn(); }, "board_x",
                                  "ach_x", "in the catalogue"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LocalGamesService, RefusedSignInAnswersFalseWithoutAsking) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    service.setRefuseSignIn(true);
    std::optional<bool> answer;
    service.signIn([&](bool ok) { answer = ok; });
    // Checked before any frame has run: the refusal must not open the question even for a moment.
    EXPECT_FALSE(service.isShowingScreen());
    rig.stage.frame();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(service.timesAsked(), 0);
    service.showAchievements();  // nobody signed in: no screen
    EXPECT_EQ(service.openScreen(), GamesScreen::None);
    rig.stage.log().expect(LogLevel::Warning,
                           "the achievements screen refused: nobody is signed in");
}

// Of the steps sent while signed in, 12 + 0 + 30 makes 42. The -4 is refused with a warning, zero
// passes without one, and the 5 sent before the sign-in is lost, not kept for later.
TEST(LocalGamesService, EventsCountUpByTheirSteps) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    service.incrementEvent("ev_coins", 5);  // signed out: not counted
    rig.signIn();
    for (int steps : {12, 0, 30, -4}) service.incrementEvent("ev_coins", steps);
    service.incrementEvent("ev_unknown", 3);
    EXPECT_EQ(service.eventCount("ev_coins"), 42);
    // An event the catalogue doesn't have reads as zero, unlike a missing score, which is an empty
    // optional.
    EXPECT_EQ(service.eventCount("ev_unknown"), 0);
    EXPECT_EQ(rig.stage.log().count(LogLevel::Warning, "only counts up"), 1);
    rig.stage.log().expect(LogLevel::Warning, "the event \"ev_coins\" only counts up (-4)");
    rig.stage.log().expect(LogLevel::Warning,
                           "the event \"ev_coins\" refused: nobody is signed in");
    rig.stage.log().expect(LogLevel::Warning, "no event \"ev_unknown\" in the catalogue");
}

TEST(LocalGamesService, AMissingOrBrokenCatalogueIsReportedAndEveryIdIsUnknown) {
    // The empty string stands for a missing file: the rig writes a file in any case, so the test
    // removes it again before it first asks for the service. The other text is valid JSON whose
    // title lacks the Russian form.
    for (const char* catalogue : {"", R"({"achievements": [{"id": "a", "title": {"en": "A"}}],)"
                                      R"( "leaderboards": [], "events": []})"}) {
        ServiceRig rig({}, catalogue);
        if (!*catalogue)
            std::filesystem::remove(rig.stage.tempFolder() / "res/Services/games_catalogue.json");
        LocalGamesService& service = rig.service();
        // Signing in works without a usable catalogue, so the refusal below is about the id and
        // not about the player.
        rig.signIn();
        // Fatal on failure, because the next line reads the first error without looking whether
        // there is one.
        ASSERT_EQ(rig.stage.log().count(LogLevel::Error), 1);
        std::string error = rig.stage.log().texts(LogLevel::Error)[0];
        const char* reason = *catalogue ? "achievements[0].title has no \"ru\""
                                        : "no catalogue \"Services/games_catalogue.json\"";
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        rig.stage.log().expect(LogLevel::Error, reason);
        std::optional<bool> answer;
        // "a" does appear in the broken text, yet it is unknown: one bad entry makes the whole
        // catalogue unusable, not just itself.
        service.unlockAchievement("a", [&](bool ok) { answer = ok; });
        rig.stage.frame();
        EXPECT_EQ(answer, false);
        rig.stage.log().expect(LogLevel::Warning, "no achievement \"a\" in the catalogue");
    }
}

TEST(LocalGamesService, TheQuestionAndTheScreensAreDrawnOverTheScene) {
    ServiceRig rig;
    // The stage gets the canvas's size, so that pixel (135, 240) is the middle of both.
    rig.stage.setScreenSize(270, 480);
    LocalGamesService& service = rig.service();
    auto canvas = makeOffscreenCanvas(270, 480);
    ASSERT_TRUE(canvas);
    Renderer& renderer = rig.stage.engine().system<Renderer>();
    auto centre = [&] { return canvas->readPixel(135, 240); };

    renderer.drawTo(*canvas);
    // The colour with nothing open is what the later pixels are compared with; a screen counts as
    // drawn when it changes the centre.
    const Color scene = centre();
    service.signIn({});
    for (const char* language : {"en", "ru"}) {
        // The question stays open across both languages, so the second pass draws the same
        // question with other text.
        rig.stage.setLanguage(language);
        renderer.drawTo(*canvas);
        EXPECT_NE(centre(), scene) << language;
    }
    rig.tap(service.questionLayout().signIn);
    renderer.drawTo(*canvas);
    EXPECT_EQ(centre(), scene);

    service.unlockAchievement("ach_first", {});
    // Each lambda has a type of its own, so the list needs `std::function` to hold them together.
    // The screens are opened one over another with no close between.
    for (auto open : std::vector<std::function<void()>>{
             [&] { service.showAchievements(); }, [&] { service.showAllLeaderboards(); },
             [&] { service.showLeaderboard("board_dead"); }}) {
        open();
        renderer.drawTo(*canvas);
        EXPECT_NE(centre(), scene);
    }
    // A drawing problem that still changed the centre pixel would pass the checks above; an error
    // in the log gives it away.
    EXPECT_EQ(rig.stage.log().count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace local_games_service_test
}  // namespace engine::testing

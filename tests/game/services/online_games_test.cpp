// The online games service against the real redrun-server on loopback, with runs the real
// program recorded: a new best sent, replayed by the server and shown with its rank on the
// boards screen, watched from there; what was kept while the server was away (also by a game
// killed meanwhile) sent once it answers; a server that holds every request leaves every frame
// alone and the boards screen offline. Screens are saved as pictures to look at.
#include "engine/services/online_games_service.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "game/game.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/run_recorder.h"
#include "game/run/watcher.h"
#include "game/services/gp_leaderboard.h"
#include "game/services/gpgs_ids.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_log.h"
#include "tests/support/scratch_folder.h"

namespace game {
namespace online_games_test {
namespace {

namespace fs = std::filesystem;
using engine::GamesScreen;
using engine::LogLevel;
using engine::OnlineGamesService;
using engine::testing::Stage;
using json = nlohmann::json;
using namespace std::chrono_literals;

const std::string& kBoard = GPGSIds::leaderboard_world_1;

struct RecordedRun {
    std::string recording;
    engine::GamesService::RunSummary summary;
};

int freePort() {
    redrun::testing::LoopbackServer probe;
    const int port = probe.start();
    probe.stop();
    return port;
}

class OnlineFolder : public redrun::testing::ScratchFolderTest {
protected:
    OnlineFolder() : ScratchFolderTest("redrun_online_") {}
    void TearDown() override {
        stopServer();
        redrun::testing::relayProgramLog(dir_ / "server.log", "redrun-server");
        redrun::testing::relayProgramLog(dir_ / "redrun.log", "redrun");
        ScratchFolderTest::TearDown();
    }

    // World 0 played by the bot for a few seconds by the real program, recorded.
    RecordedRun recordRun(int seconds) {
        const fs::path file = dir_ / "run.json";
        const std::string command =
            std::string(REDRUN_PROGRAM) + " --headless --autoplay --scene 2 --seed 7 --seconds " +
            std::to_string(seconds) + " --record " + file.string() + " --data-dir " +
            (dir_ / "recorder").string() + " 2>>" + (dir_ / "redrun.log").string();
        FILE* pipe = popen(command.c_str(), "r");
        std::string out, last;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << command;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) last = line;
        const json summary = json::parse(last);
        std::ifstream in(file);
        return {std::string(std::istreambuf_iterator<char>(in), {}),
                {summary.at("score").get<long long>(), summary.at("coins").get<long long>(),
                 summary.at("ended").get<std::string>()}};
    }

    void startServer(int port) {
        port_ = port;
        server_ = fork();
        if (server_ == 0) {
            const std::string log = (dir_ / "server.log").string();
            std::freopen(log.c_str(), "a", stderr);
            const std::string data = (dir_ / "server").string();
            const std::string portText = std::to_string(port);
            execl(REDRUN_SERVER_PROGRAM, REDRUN_SERVER_PROGRAM, "--data", data.c_str(), "--port",
                  portText.c_str(), "--workers", "1", nullptr);
            _exit(127);
        }
        httplib::Client client("127.0.0.1", port);
        for (int i = 0; i < 600; ++i) {
            if (auto res = client.Get("/health"); res && res->status == 200) return;
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << "the server did not come up";
    }
    void stopServer() {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        server_ = 0;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    json get(const std::string& path) {
        httplib::Client client("127.0.0.1", port_);
        auto res = client.Get(path.c_str());
        if (!res || res->status != 200) return json();
        return json::parse(res->body, nullptr, false);
    }

    int port_ = 0;
    pid_t server_ = 0;
};

// The game as the program starts it with --server, in a data folder of the test's.
struct OnlineGame {
    Stage stage;
    OnlineGamesService* service = nullptr;

    OnlineGame(const fs::path& data, const std::string& server) : stage(options(data)) {
        configure(stage.engine());
        engine::setGamesService(std::make_unique<OnlineGamesService>(stage.engine(), server));
        service = engine::onlineGamesService();
        service->setTimeout(3s);
        service->initialise();
        stage.setScreenSize(540, 960);
    }
    // Scene 0, which moves on to the menu (and asks to sign in, the first time), then the
    // menu's intro.
    void startMenu() {
        ASSERT_TRUE(stage.engine().scenes().loadNow(0));
        stage.frame();
        stage.runFor(6);
    }
    static Stage::Options options(const fs::path& data) {
        Stage::Options o;
        o.dataFolder = data;
        return o;
    }
    // Frames until `done`, giving the network time between them; false after `limit`.
    bool framesUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            stage.frame();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // The world's board of every player as the games service shows it, once the server answered.
    std::optional<engine::ScreenView> boardOfAllPlayers() {
        service->showLeaderboard(kBoard);
        if (!framesUntil([&] {
                return service->openView().heading.find("all players") != std::string::npos;
            }))
            return std::nullopt;
        return service->openView();
    }
    // Frames alone, without the pause framesUntil gives the server's answers: for a watched run,
    // whose recording is here already.
    bool playedUntil(const std::function<bool()>& done, int mostFrames = 60 * 600) {
        for (int i = 0; i < mostFrames && !done(); ++i) stage.frame();
        return done();
    }
    void tap(const engine::ScreenRect& r) {
        stage.input().press(r.centre());
        stage.frame();
        stage.input().release();
        stage.frames(2);
    }
    // The named button of the scene, when it takes taps.
    static engine::UIButton* button(const std::string& name) {
        for (auto& b : engine::findAll<engine::UIButton>())
            if (b->object().name() == name && b->acceptsTouches()) return b.get();
        return nullptr;
    }
    void tapButton(const std::string& name) {
        engine::UIButton* found = button(name);
        ASSERT_NE(found, nullptr) << "no button " << name << " takes taps";
        const auto rect = found->rectPixels(engine::Camera::main().get());
        ASSERT_TRUE(rect) << name;
        tap(*rect);
    }
    int scene() { return stage.engine().scenes().currentBuildIndex(); }
    // From the menu into world 0, the character dragged about until the run ends; the run as
    // the game recorded it.
    FinishedRun playWorld0(int salt) {
        tapButton("PlayButton");
        tapButton("LevelsButton");
        EXPECT_TRUE(framesUntil([&] { return scene() == AllGameController::kFirstWorldScene; }));
        engine::Vec2 at{float(stage.screen().width()) / 2, float(stage.screen().height()) / 3};
        stage.input().press(at);
        for (int i = 0; i < 60 * 600 && !GameStateController::instance()->isGameOver(); ++i) {
            if (i % 7 == 0) {
                at.x += float(((i / 7 + salt) % 9) - 4) * 6;
                stage.input().move(at);
            }
            stage.frame();
        }
        stage.input().release();
        EXPECT_TRUE(GameStateController::instance()->isGameOver()) << "the run never ended";
        const auto& finished = runRecorder()->lastFinished();
        return finished ? *finished : FinishedRun{};
    }
    void shoot(const std::string& name) {
        auto canvas = engine::makeOffscreenCanvas(540, 960);
        ASSERT_TRUE(canvas);
        stage.frame();
        stage.engine().system<engine::Renderer>().drawTo(*canvas);
        fs::create_directories(REDRUN_TEST_PICTURES);
        EXPECT_TRUE(engine::savePng(
            *canvas, std::string(REDRUN_TEST_PICTURES) + "/online_" + name + ".png"));
    }
};

TEST(OnlineNames, AreCheckedAsTheServerChecksThem) {
    struct Case {
        const char* name;
        bool taken;
    };
    for (const Case& c :
         {Case{"Ann", true}, Case{"  Ann  ", true}, Case{"Аня", true},
          Case{"123456789012345678901234", true}, Case{"1234567890123456789012345", false},
          Case{"", false}, Case{"   ", false}, Case{"A\tB", false}, Case{"A\x7F", false},
          Case{"A\u200BB", false}, Case{"A\u202EB", false}, Case{"A\u2066B", false},
          Case{"\xC3", false}})
        EXPECT_EQ(engine::onlineNameProblem(c.name, false).empty(), c.taken) << c.name;
}

TEST_F(OnlineFolder, ANewBestIsVerifiedRankedShownAndWatched) {
    const RecordedRun run = recordRun(4);
    startServer(freePort());
    OnlineGame game(dir_ / "data", url());
    OnlineGamesService& service = *game.service;
    game.startMenu();

    // The first sign-in asks for a name and says what is wrong with one the server refuses.
    EXPECT_TRUE(service.isAskingToSignIn()) << "the game asks at its first start";
    service.signIn({}, true);
    game.stage.frame();
    ASSERT_TRUE(service.isAskingToSignIn());
    const engine::QuestionLayout question = service.questionLayout();
    game.stage.input().typeText("A\u202Eb");
    game.stage.frame();
    game.tap(question.signIn);
    ASSERT_TRUE(service.nameField());
    EXPECT_NE(service.nameField()->error.find("direction"), std::string::npos);
    game.shoot("name_question");
    for (int i = 0; i < 4; ++i) game.stage.input().eraseText();
    game.stage.input().typeText("Ann");
    game.stage.frame();
    EXPECT_EQ(service.nameField()->name, "Ann");
    game.tap(question.signIn);
    ASSERT_TRUE(service.isSignedIn());
    EXPECT_EQ(service.playerName(), "Ann");

    SubmitRun(0, run.recording, run.summary.score, run.summary.coins, run.summary.ended);
    // Not a new best: sent once.
    SubmitRun(0, run.recording, run.summary.score, run.summary.coins, run.summary.ended);
    EXPECT_EQ(game.stage.log().count(LogLevel::Info, "Games service: a run of"), 1);
    ASSERT_TRUE(game.framesUntil([&] { return service.waiting() == 0; }));
    EXPECT_TRUE(service.isOnline());

    // The server replays it; the board lists it once verified.
    ASSERT_TRUE(game.framesUntil([&] {
        const json board = get("/v1/boards/" + kBoard);
        return board.is_object() && board.value("players", 0) == 1;
    }));
    const json player = get("/v1/players/" + service.playerId());
    EXPECT_EQ(player.value("name", ""), "Ann");

    const std::optional<engine::ScreenView> board = game.boardOfAllPlayers();
    ASSERT_TRUE(board);
    const engine::ScreenView& view = *board;
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].title, "1. Ann");
    EXPECT_EQ(view.rows[0].status, std::to_string(run.summary.score));
    EXPECT_TRUE(view.rows[0].lit);
    EXPECT_TRUE(view.rows[0].watchable);
    game.shoot("board_online");

    std::string watched;
    service.setWatcher([&](std::string recording) { watched = std::move(recording); });
    game.tap(service.listLayout().watch(0));
    ASSERT_TRUE(game.framesUntil([&] { return !watched.empty(); }));
    EXPECT_EQ(json::parse(watched), json::parse(run.recording));
    EXPECT_EQ(service.openScreen(), GamesScreen::None) << "the board makes way for the run";

    // The world's best run of every player, as the game-over panel offers it.
    watched.clear();
    EXPECT_TRUE(engine::gamesService().watchBestRun(kBoard));
    ASSERT_TRUE(game.framesUntil([&] { return !watched.empty(); }));
    EXPECT_EQ(json::parse(watched), json::parse(run.recording));
}

// A run played from the menu goes to the server by itself, is ranked there and shown on the
// boards screen; the entry's watch plays it in the world, and another player's game-over panel
// offers it as the world's best run of every player.
TEST_F(OnlineFolder, ARunPlayedInTheGameIsSentRankedWatchedAndOfferedToOthers) {
    startServer(freePort());
    FinishedRun played;
    {
        OnlineGame game(dir_ / "data", url());
        OnlineGamesService& service = *game.service;
        service.setAutoAnswer(true);
        service.setPlayerName("Ann");
        game.startMenu();
        ASSERT_TRUE(game.framesUntil([&] { return service.isSignedIn(); }));
        played = game.playWorld0(3);
        ASSERT_GT(played.summary.score, 0);
        EXPECT_EQ(game.stage.log().count(LogLevel::Info, "Games service: a run of"), 1);
        ASSERT_TRUE(game.framesUntil([&] { return service.waiting() == 0; }));
        const std::string key = service.playerId();
        ASSERT_TRUE(game.framesUntil([&] {
            const json player = get("/v1/players/" + key);
            return player.is_object() && !player.value("bests", json::array()).empty();
        }));
        const json best = get("/v1/players/" + key).at("bests").at(0);
        EXPECT_EQ(best.value("score", -1LL), played.summary.score) << "replayed to its score";
        EXPECT_EQ(best.value("rank", 0), 1);

        // Back on the menu, the world's board of every player ranks it.
        game.tapButton("MenuButton");
        ASSERT_TRUE(
            game.framesUntil([&] { return game.scene() == AllGameController::kMenuScene; }));
        game.stage.runFor(2);
        const std::optional<engine::ScreenView> board = game.boardOfAllPlayers();
        ASSERT_TRUE(board);
        const engine::ScreenView& view = *board;
        ASSERT_EQ(view.rows.size(), 1u);
        EXPECT_EQ(view.rows[0].title, "1. Ann");
        EXPECT_EQ(view.rows[0].status, std::to_string(played.summary.score));
        ASSERT_TRUE(view.rows[0].watchable);
        game.shoot("board_played_run");

        // Its watch plays the run in the world, to the run's own end.
        game.tap(service.listLayout().watch(0));
        ASSERT_TRUE(game.framesUntil([&] { return watcher()->isWatching(); }));
        EXPECT_EQ(service.openScreen(), GamesScreen::None);
        ASSERT_TRUE(game.playedUntil([&] { return watcher()->isOver(); }));
        EXPECT_EQ(game.scene(), AllGameController::kFirstWorldScene);
        EXPECT_EQ(runSummaryLine(game.stage.engine()), played.summaryLine);
        watcher()->stop();
        ASSERT_TRUE(game.framesUntil([&] { return !watcher()->isWatching(); }));
        EXPECT_EQ(game.scene(), AllGameController::kMenuScene);
    }

    // Another player's first run, on another device: its panel offers Ann's run, not its own.
    OnlineGame other(dir_ / "other", url());
    other.service->setAutoAnswer(true);
    other.service->setPlayerName("Bo");
    // A game of its own draws its own seeds, as the program's does.
    other.stage.engine().random().setSeed(0xB0);
    other.startMenu();
    const FinishedRun own = other.playWorld0(7);
    ASSERT_NE(own.summaryLine, played.summaryLine) << "the two runs must differ to tell them apart";
    ASSERT_TRUE(
        other.framesUntil([&] { return OnlineGame::button("WatchBestButton") != nullptr; }));
    other.tapButton("WatchBestButton");
    ASSERT_TRUE(other.playedUntil([&] { return watcher()->isOver(); }));
    EXPECT_EQ(runSummaryLine(other.stage.engine()), played.summaryLine);
    watcher()->stop();
    ASSERT_TRUE(other.framesUntil([&] { return !watcher()->isWatching(); }));
}

// The game, offline, keeps its sign-in, progress and a run and is killed; started again once
// the server is up, it sends them all.
TEST_F(OnlineFolder, WhatWaitedIsSentWhenTheServerAnswersAlsoAfterAKill) {
    const RecordedRun run = recordRun(3);
    const int port = freePort();
    port_ = port;
    const fs::path data = dir_ / "data";
    const fs::path ready = dir_ / "ready";
    const pid_t child = fork();
    if (child == 0) {
        // The game, with nothing listening at the server's address.
        OnlineGame game(data, url());
        game.service->setAutoAnswer(true);
        game.service->setPlayerName("Kim");
        game.service->signIn({});
        game.stage.frames(3);
        AchieveNow(GPGSIds::achievement_slowmo);
        SubmitRun(0, run.recording, run.summary.score, run.summary.coins, run.summary.ended);
        if (game.service->waiting() == 3) std::ofstream(ready) << "ready";
        for (;;) game.stage.frame();
    }
    for (int i = 0; i < 2000 && !fs::exists(ready); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(ready)) << "the child did not keep its requests";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    startServer(port);
    OnlineGame game(data, url());
    EXPECT_EQ(game.service->waiting(), 3u);
    ASSERT_TRUE(game.framesUntil([&] { return game.service->waiting() == 0; }));
    const std::string key = game.service->playerId();
    ASSERT_TRUE(game.framesUntil([&] {
        const json player = get("/v1/players/" + key);
        return player.is_object() && !player.value("bests", json::array()).empty();
    }));
    const json player = get("/v1/players/" + key);
    EXPECT_EQ(player.value("name", ""), "Kim");
    EXPECT_EQ(player.at("achievements"), json::array({GPGSIds::achievement_slowmo}));
    EXPECT_EQ(player.at("bests").at(0).value("score", -1LL), run.summary.score);
    EXPECT_EQ(player.at("bests").at(0).value("rank", 0), 1);
}

// A board of many players: the top, then the player's place below it with the entries around,
// the ranks left out marked, and a watch button on every entry.
TEST(OnlineBoards, ShowTheTopAndThePlayersPlaceWithTheEntriesAroundIt) {
    redrun::testing::LoopbackServer server;
    std::string me;
    std::mutex mutex;
    std::string asked;
    server.http.Post(".*",
                     [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    server.http.Get(R"(/v1/boards/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            asked = req.matches[1].str() + "?" + req.get_param_value("top") + "," +
                    req.get_param_value("around") + "," + req.get_param_value("player");
        }
        auto entry = [&](int rank) {
            return json{
                {"rank", rank},
                {"player", rank == 15 ? me : std::string(60, 'a') + std::to_string(1000 + rank)},
                {"name", "P" + std::to_string(rank)},
                {"score", 500 - rank},
                {"run", rank * 3}};
        };
        json top = json::array(), around = json::array();
        for (int r = 1; r <= 10; ++r) top.push_back(entry(r));
        for (int r = 13; r <= 17; ++r) around.push_back(entry(r));
        res.set_content(json{{"board", kBoard},
                             {"players", 40},
                             {"top", top},
                             {"player", entry(15)},
                             {"around", around}}
                            .dump(),
                        "application/json");
    });
    ASSERT_NE(server.start(), 0);
    Stage stage;
    stage.setScreenSize(540, 960);
    configure(stage.engine());
    engine::setGamesService(std::make_unique<OnlineGamesService>(stage.engine(), server.url()));
    OnlineGamesService& service = *engine::onlineGamesService();
    service.setAutoAnswer(true);
    service.signIn({});
    stage.frames(3);
    me = service.playerId();
    service.showLeaderboard(kBoard);
    for (int i = 0; i < 3000 && service.openView().heading.find("all players") == std::string::npos;
         ++i) {
        stage.frame();
        std::this_thread::sleep_for(1ms);
    }
    const engine::ScreenView view = service.openView();
    std::vector<std::string> titles;
    for (const engine::ScreenRow& row : view.rows) titles.push_back(row.title);
    const std::vector<std::string> expected{
        "1. P1", "2. P2",   "3. P3", "4. P4",   "5. P5",   "6. P6",   "7. P7",   "8. P8",
        "9. P9", "10. P10", "…",     "13. P13", "14. P14", "15. P15", "16. P16", "17. P17"};
    EXPECT_EQ(titles, expected);
    ASSERT_EQ(view.rows.size(), expected.size());
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        EXPECT_EQ(view.rows[i].lit, view.rows[i].title == "15. P15") << i;
        EXPECT_EQ(view.rows[i].watchable, view.rows[i].title != "…") << i;
    }
    EXPECT_EQ(view.rows[13].status, "485");
    // It opens on the page that holds the player's place.
    EXPECT_EQ(service.pageCount(), 2);
    EXPECT_EQ(service.page(), 1);
    auto canvas = engine::makeOffscreenCanvas(540, 960);
    ASSERT_TRUE(canvas);
    stage.frame();
    stage.engine().system<engine::Renderer>().drawTo(*canvas);
    fs::create_directories(REDRUN_TEST_PICTURES);
    EXPECT_TRUE(engine::savePng(
        *canvas, std::string(REDRUN_TEST_PICTURES) + "/online_board_many_players.png"));
    std::lock_guard lock(mutex);
    EXPECT_EQ(asked, kBoard + "?10,5," + me);
}

// The same player on a second device (a copy of the key): what the first unlocked and counted
// comes to the second when it signs in.
TEST_F(OnlineFolder, ASecondDeviceOfThePlayerGetsItsProgress) {
    startServer(freePort());
    const std::string coins = GPGSIds::event_maining;
    {
        OnlineGame first(dir_ / "first", url());
        first.service->setAutoAnswer(true);
        first.service->setPlayerName("Max");
        first.service->signIn({});
        first.stage.frames(3);
        AchieveNow(GPGSIds::achievement_slowmo);
        first.service->incrementEvent(coins, 30);
        ASSERT_TRUE(first.framesUntil([&] { return first.service->waiting() == 0; }));
    }
    fs::create_directories(dir_ / "second");
    fs::copy_file(dir_ / "first" / engine::PlayerKey::kFile,
                  dir_ / "second" / engine::PlayerKey::kFile);
    OnlineGame second(dir_ / "second", url());
    second.service->setAutoAnswer(true);
    second.service->setPlayerName("Max");
    second.service->signIn({});
    second.stage.frames(3);
    second.service->incrementEvent(coins, 12);
    ASSERT_TRUE(second.framesUntil([&] { return second.service->waiting() == 0; }));
    EXPECT_EQ(second.service->unlockedAchievements(),
              std::vector<std::string>{GPGSIds::achievement_slowmo});
    EXPECT_EQ(second.service->eventCount(coins), 30) << "the largest count seen";
}

// A server that takes every request and answers none: every frame runs while they are out, and
// the boards screen shows this device's board, saying it is offline, once the wait is over.
TEST_F(OnlineFolder, AServerThatHoldsEveryRequestChangesNoFrame) {
    // Made first, so that they outlive the server's handlers, which may still be waiting.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> arrived{0};
    redrun::testing::LoopbackServer held;
    auto hold = [&](const httplib::Request&, httplib::Response& res) {
        ++arrived;
        std::unique_lock lock(mutex);
        released.wait_for(lock, 30s, [&] { return release; });
        res.status = 503;
    };
    held.http.Post(".*", hold);
    held.http.Get(".*", hold);
    ASSERT_NE(held.start(), 0);
    OnlineGame game(dir_ / "data", held.url());
    OnlineGamesService& service = *game.service;
    service.setTimeout(20s);
    service.setAutoAnswer(true);
    service.setPlayerName("Lee");
    service.signIn({});
    game.stage.frames(3);
    ASSERT_TRUE(service.isSignedIn());
    service.reportScore(42, kBoard, {});
    service.showLeaderboard(kBoard);
    while (arrived < 2) std::this_thread::sleep_for(1ms);
    const std::uint64_t before = game.stage.engine().clock().frame();
    game.stage.frames(600);
    EXPECT_EQ(game.stage.engine().clock().frame(), before + 600);
    EXPECT_NE(service.openView().heading.find("connecting"), std::string::npos);
    EXPECT_EQ(service.waiting(), 2u) << "the registration and the progress wait";
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(game.framesUntil(
        [&] { return service.openView().heading.find("offline") != std::string::npos; }));
    const engine::ScreenView view = service.openView();
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].title, "1. Lee");
    EXPECT_FALSE(view.rows[0].watchable);
    EXPECT_EQ(service.waiting(), 2u) << "a failing server keeps what waits";
    game.shoot("board_offline");

    // The refused registration is tried again, not at once but after a wait.
    const int tried = arrived;
    game.stage.frames(30);  // half a second
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(arrived, tried) << "tried again without waiting";
    ASSERT_TRUE(game.framesUntil([&] { return arrived > tried; }));
    held.stop();
}

}  // namespace
}  // namespace online_games_test
}  // namespace game

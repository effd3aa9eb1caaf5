#pragma once
// The games service of a Red Run server: the local service (its profile, question and screens,
// local_games_service.h) with every player's boards and the player's progress kept on the server
// as well, for every device of the player.
//
// - The player is the install's key (player_key.h). The first sign-in asks for the name other
//   players see, checked as the server checks it; "Not now" stays as in the local service.
// - Offline first: the registration, the progress (achievements and event totals, which the
//   server keeps as a union and a largest count) and the runs to rank wait in the outbox in the
//   data folder and go, oldest first, when the server answers; failures wait longer each time.
//   Play never waits: the network is the HTTP client's worker, answers come at a frame's start.
// - A run is sent when it beats the best this player sent for its board; the server replays it
//   and ranks the replay's own score.
// - A board's screen shows the board of every player: the top entries, the player's with its
//   rank and the entries around it, each with a button to watch the entry's run. Without an
//   answer it shows this device's board and says it is offline.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/http.h"
#include "engine/net/outbox.h"
#include "engine/net/player_key.h"
#include "engine/scene/handle.h"
#include "engine/services/local_games_service.h"

namespace engine {

// Why the server would refuse this display name ("" when it takes it): 1 to 24 characters after
// trimming, printable, no control characters and no direction or zero-width marks.
std::string onlineNameProblem(std::string_view name, bool russian);

class OnlineGamesService : public LocalGamesService {
public:
    // The data folder's file whose first line names the server, when --server does not.
    static constexpr const char* kServerFile = "server";
    static constexpr const char* kOutboxFolder = "outbox";
    static constexpr int kBoardTop = 10;
    static constexpr int kBoardAround = 5;
    static constexpr double kLongestWait = 60;  // seconds between tries at most

    // `server` is the address the API lives under, as "http://127.0.0.1:8080".
    OnlineGamesService(Engine& engine, std::string server);
    ~OnlineGamesService() override;

    // The server named by --server (`option`), else by the data folder's file; "" for none.
    static std::string serverFor(std::string_view option);

    // --- GamesService ---
    void initialise() override;
    void unlockAchievement(std::string id, std::function<void(bool)> done) override;
    void incrementEvent(std::string id, int steps) override;
    void showLeaderboard(std::string board) override;
    void submitRun(std::string board, std::string recording, RunSummary summary) override;
    void setWatcher(std::function<void(std::string recording)> watch) override {
        watcher_ = std::move(watch);
    }
    bool watchBestRun(std::string board) override;
    bool fetchBestRun(std::string board, std::function<void(std::string)> answer) override;

    // --- State, for the program and tests ---
    const std::string& server() const { return server_; }
    // The player's key as the server knows it; "" when it cannot be kept.
    std::string playerId() const { return key_ ? key_->publicHex() : std::string(); }
    // Requests waiting in the outbox (sent or not).
    std::size_t waiting() const;
    // The last request had an answer from the server.
    bool isOnline() const { return online_; }
    // How long one request may take.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

protected:
    std::optional<ScreenView> boardView(const std::string& board) const override;
    void watchRow(const std::string& board, std::size_t row) override;
    std::string checkName(std::string_view name) const override;
    void signedInAs(const std::string& name) override;

private:
    struct Board {
        enum class State { Connecting, Online, Offline } state = State::Connecting;
        ScreenView view;                // as the server said
        std::vector<std::string> runs;  // each row's run, "" for none
    };

    void queueProgress();
    void pump();
    void tick();
    void sent(const OutboxItem& item, const HttpResponse& response);
    void failed(const HttpResponse& response);
    void mergeProgress(const std::string& body);
    void fetchBoard(const std::string& board);
    void boardArrived(const std::string& board, const HttpResponse& response);
    void watchRun(const std::string& run);
    // Hands a fetched recording to the watcher, over the board.
    void playRun(std::string recording);
    // The run's recording, "" when it cannot be fetched.
    void fetchRun(const std::string& run, std::function<void(std::string)> answer);
    std::string url(std::string_view path) const { return server_ + std::string(path); }
    double clockNow() const;

    std::string server_;
    std::optional<PlayerKey> key_;
    std::optional<Outbox> outbox_;
    std::unique_ptr<HttpClient> http_;
    std::chrono::milliseconds timeout_{15000};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Ref<SceneObject> ticker_;

    bool ready_ = false;
    // Something may wait in the outbox: the folder is read only then, not on every frame.
    bool mayWait_ = true;
    bool inFlight_ = false;
    bool online_ = false;
    int failures_ = 0;
    double nextTry_ = 0;  // unscaled time
    std::map<std::string, Board, std::less<>> boards_;
    std::function<void(std::string)> watcher_;
};

// The running engine's service when it is the online one, else null.
OnlineGamesService* onlineGamesService();

}  // namespace engine

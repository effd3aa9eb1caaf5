#pragma once
// The online games service as the game sees it: a player account with sign-in, leaderboards,
// achievements, counting events and the service's own screens.
//
// Every answer arrives later, on a later frame and on the main thread, as a network service's
// would: never inside the call that asked. Requests made while nobody is signed in fail (their
// callbacks get false); the game checks isSignedIn() and sends nothing then. Callbacks may be
// empty.
//
// The running engine's service is our local one (LocalGamesService: a profile in the data
// folder, screens drawn in the game) unless another has been installed.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GamesService {
public:
    virtual ~GamesService() = default;

    // Sets the service up for the game; later calls do nothing. Requests made before it set
    // the service up on the way.
    virtual void initialise() = 0;
    virtual bool isSignedIn() const = 0;
    // Interactive: may ask the player. `playerAsked` is true when the player's own action led
    // here (opening a service screen), false for the sign-in at start-up: a player who
    // declined once is not asked again at every start.
    virtual void signIn(std::function<void(bool)> done, bool playerAsked = false) = 0;
    virtual void signOut() = 0;
    virtual void reportScore(long long score, std::string board,
                             std::function<void(bool)> done) = 0;
    virtual void unlockAchievement(std::string id, std::function<void(bool)> done) = 0;
    virtual void incrementEvent(std::string id, int steps) = 0;
    virtual void showAllLeaderboards() = 0;
    virtual void showLeaderboard(std::string board) = 0;
    virtual void showAchievements() = 0;
    // The sign-in question or one of the service's screens is over the scene.
    virtual bool isShowingScreen() const { return false; }

    // What a finished run ended with, as the run's recording says.
    struct RunSummary {
        long long score = 0;
        long long coins = 0;
        std::string ended;  // "died", "caged", "boss" or "running"
    };
    // A finished run of `board` with its recording (JSON text, as recordings are written): an
    // online service sends it, to be replayed and ranked, when it beats the best this player
    // sent for the board. The local service has nothing to send it to; reportScore keeps the
    // score.
    virtual void submitRun(std::string board, std::string recording, RunSummary summary) {
        (void)board;
        (void)recording;
        (void)summary;
    }
    // Where a board entry's "watch" button hands the entry's recording (JSON text).
    virtual void setWatcher(std::function<void(std::string recording)> watch) { (void)watch; }
    // Fetches the board's best run of every player and hands it to the watcher; false when
    // there is nothing to ask (no server). The local service has none.
    virtual bool watchBestRun(std::string board) {
        (void)board;
        return false;
    }
    // Fetches the board's best run of every player and hands its recording (JSON text) to
    // `answer`, later, on the main thread; "" when there is none or no answer came. False, and
    // `answer` is never called, when there is nothing to ask (no server).
    virtual bool fetchBestRun(std::string board,
                              std::function<void(std::string recording)> answer) {
        (void)board;
        (void)answer;
        return false;
    }
};

// The running engine's service, made on first use (the local one by default).
GamesService& gamesService();
// Puts another service in place of the running engine's current one (tests, a platform
// build's real service); the old one is closed.
void setGamesService(std::unique_ptr<GamesService> service);
// The same, handing the current one back unclosed (none if none was made yet), to be put back
// later: a watched replay plays against a stand-in.
std::unique_ptr<GamesService> swapGamesService(std::unique_ptr<GamesService> service);

}  // namespace engine

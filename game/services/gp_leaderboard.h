#pragma once
// The game's side of the games service: sets the service up, signs the player in and out,
// posts best times and opens the service's screens of leaderboards and achievements. Every
// request is fire-and-forget: answers only reach the log (and, for a sign-in that a screen
// button started, open that screen). Nothing is sent without a signed-in player; the signed-in
// state is the service's, asked before each request. Reached through instance().
#include <string>

#include "engine/scene/settings.h"
#include "game/core/singleton.h"

namespace game {

// The board a run of the world with this level number posts its best to; none for world 1
// (the boss world). The leaderboard server ranks replayed runs by the same rule.
const std::string* leaderboardOfLevel(int level);

// Unlocks an achievement for the signed-in player, the one way every part of the game does;
// without one nothing is sent. The answer only reaches the log.
void AchieveNow(const std::string& achievet);

// A finished run of world `level` with its recording (JSON text) and what it ended with: the
// online service sends it to be ranked when it is the player's new best on the world's board.
// World 1 has no board; without a signed-in player nothing is sent.
void SubmitRun(int level, std::string recording, long long score, long long coins,
               std::string ended);

class GPLeaderboard : public Singleton<GPLeaderboard> {
public:
    static constexpr std::string_view kTypeName = "GPLeaderboard";
    // The screen to open once a sign-in started by ShowUI succeeds: 0 none, 1 all
    // leaderboards, 2 achievements, 3 the board of world 0, 4 the board of world 2.
    int type = 0;

    // Menu buttons bind to these.
    static void describe(engine::Settings<GPLeaderboard>& s) {
        s.action("LogIn", &GPLeaderboard::LogIn)
            .action("ShowUI", &GPLeaderboard::ShowUI)
            .action("OnLogOut", &GPLeaderboard::OnLogOut);
    }

    void LogIn();
    void ShowUI(int typpe);
    // World 1 (the boss world) has no board.
    void PostScore(int score, int level);
    void OnLogOut();
    void SignInCallback(bool success);

protected:
    void onBegin() override;

private:
    void openScreen(int which);
};

}  // namespace game

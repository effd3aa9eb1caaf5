/*
 * Connects the game to the online games service: achievements, scores and finished runs go out,
 * and the service's own screens open on request. Each call fetches the current service afresh, so
 * it follows a swap such as the one made while a replay is watched. ShowUI() keeps the wanted
 * screen in `type` across a sign-in, and SignInCallback() opens it and clears the field.
 */
#include "game/services/gp_leaderboard.h"

#include "engine/core/log.h"
#include "engine/services/games_service.h"
#include "game/services/gpgs_ids.h"

namespace game {

// The number in the id is not the level's: level 0, like every level but 1 and 2, gets
// leaderboard_world_1.
const std::string* leaderboardOfLevel(int level) {
    if (level == 1) return nullptr;
    return level == 2 ? &GPGSIds::leaderboard_world_2 : &GPGSIds::leaderboard_world_1;
}

void AchieveNow(const std::string& achievet) {
    engine::GamesService& service = engine::gamesService();
    if (!service.isSignedIn()) return;
    service.unlockAchievement(achievet, [](bool success) {
        engine::log::info(std::string("Unlocked achievment ") + (success ? "True" : "False"));
    });
}

void SubmitRun(int level, std::string recording, long long score, long long coins,
               std::string ended) {
    engine::GamesService& service = engine::gamesService();
    // This choice of board repeats leaderboardOfLevel(), so the two have to change together.
    if (level == 1 || !service.isSignedIn()) return;
    service.submitRun(level == 2 ? GPGSIds::leaderboard_world_2 : GPGSIds::leaderboard_world_1,
                      std::move(recording), {score, coins, std::move(ended)});
}

void GPLeaderboard::onBegin() {
    engine::gamesService().initialise();
    type = 0;
}

void GPLeaderboard::LogIn() {
    engine::GamesService& service = engine::gamesService();
    if (service.isSignedIn()) {
        // Already signed in: nothing for the player to do, so not a warning.
        engine::log::info("Error login");
        return;
    }
    engine::log::info("Logged in");
    // The answer comes frames later, perhaps after this copy's scene has gone. A screen asked
    // for (type set by ShowUI) is the player's own wish to sign in.
    service.signIn(
        [self = engine::Ref<GPLeaderboard>(this)](bool success) {
            if (self) self->SignInCallback(success);
        },
        type != 0);
}

void GPLeaderboard::SignInCallback(bool success) {
    if (success) {
        engine::log::info("Signed in!");
        // After a plain LogIn() `type` is 0, which openScreen() answers by opening nothing.
        openScreen(type);
    } else {
        // A declined or refused sign-in leaves the game as it is, without the service.
        engine::log::info("Sign-in failed...");
    }
    // Cleared after a failure too, so that a later sign-in does not open the screen asked for now.
    type = 0;
}

void GPLeaderboard::ShowUI(int typpe) {
    // Set before LogIn(), which passes on whether a screen was asked for, and read again when the
    // answer comes.
    type = typpe;
    if (!engine::gamesService().isSignedIn()) {
        engine::log::info("Not logged in");
        LogIn();
        return;
    }
    openScreen(typpe);
}

void GPLeaderboard::openScreen(int which) {
    engine::GamesService& service = engine::gamesService();
    switch (which) {
        case 1:
            service.showAllLeaderboards();
            break;
        case 2:
            service.showAchievements();
            break;
        case 3:
            service.showLeaderboard(GPGSIds::leaderboard_world_1);
            break;
        case 4:
            service.showLeaderboard(GPGSIds::leaderboard_world_2);
            break;
        default:
            break;
    }
}

void GPLeaderboard::PostScore(int score, int level) {
    engine::GamesService& service = engine::gamesService();
    const std::string* board = leaderboardOfLevel(level);
    // The board is null for level 1, so it is tested before it is dereferenced below.
    if (!board || !service.isSignedIn()) return;
    service.reportScore(score, *board, [](bool success) {
        engine::log::info(std::string("Leaderboard update success: ") +
                          (success ? "True" : "False"));
    });
}

void GPLeaderboard::OnLogOut() {
    engine::gamesService().signOut();
}

}  // namespace game

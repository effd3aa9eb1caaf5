/*
 * Keeps a run's points, coins and lives, and derives the speed factor timeMultiplier from the
 * score and two timed effects. Saved totals are read in onCreate(), change in memory during play
 * and are written back by CalculateHighScore(). That call adds the run's coins to the totals
 * without clearing them, so it belongs once at the end of a run.
 */
#include "game/run/score.h"

#include "engine/core/log.h"
#include "engine/services/games_service.h"
#include "game/core/s_player_prefs.h"
#include "game/run/all_game_controller.h"
#include "game/run/number_format.h"
#include "game/run/scene_refs.h"
#include "game/services/gp_leaderboard.h"
#include "game/services/gpgs_ids.h"

namespace game {
namespace {

constexpr engine::Color kMagenta{1, 0, 1, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr double kEffectSeconds = 5;  // slow motion and speed-up

}  // namespace

void Score::onCreate() {
    Singleton<Score>::onCreate();
    _currentScore = 0;
    _highScore = SPlayerPrefs::GetInt(HIGHSCORE_KEY, 0);
    _highScore2 = SPlayerPrefs::GetInt(HIGHSCORE_KEY2, 0);
    _AllCoins = SPlayerPrefs::GetInt(COINS_KEY, 0);
    _bronze = SPlayerPrefs::GetInt("BRONZE", 0);
    // ttime keeps the scene's own factor, the base that effects return to and score steps are
    // added to.
    ttime = timeMultiplier;
    if (levelNumber == 0) {
        AllGameController::instance()->highScore = _highScore;
        highScore = _highScore;
    } else if (levelNumber == 2) {
        AllGameController::instance()->highScore = _highScore2;
        highScore = _highScore2;
    }
}

void Score::onBegin() {
    setText(scoreText, formatD2(_currentScore));
    // The panel's icons start as the scene draws them; show the real count from the start.
    SetLives(1);
}

void Score::onFrame() {
    double now = engine::clock().time();
    // Outside an effect this also undoes the score step of the previous frame, so the block below
    // can choose it afresh. With a base of 1, a score of 120 gives 1.1; at 121 the factor drops
    // back to 1 here and becomes 1.2 below, within the same frame.
    if (now > freezeStart + kEffectSeconds && timeMultiplier != ttime) {
        timeMultiplier = ttime;
        if (scoreText) scoreText->color = engine::Color::white();
    }
    // Steps apply only when the factor is exactly 1, so a running effect (0.3, 1.5 or 1.53) is
    // left alone, and so is a scene with another base.
    if (_currentScore > 80 && timeMultiplier == 1.0f) {
        float step = _currentScore > 160   ? 0.4f
                     : _currentScore > 140 ? 0.3f
                     : _currentScore > 120 ? 0.2f
                                           : 0.1f;
        timeMultiplier = ttime + step;
    }
}

void Score::FreezeTime() {
    timeMultiplier = 0.3f;
    // Both effects share this start time, so a later one replaces the earlier and runs its own
    // full five seconds.
    freezeStart = engine::clock().time();
    if (scoreText) scoreText->color = kMagenta;
}

void Score::SpeedUpTime() {
    // Replaces the score step instead of adding to it: with a base of 1 and 170 points, the factor
    // goes from 1.4 to 1.53.
    timeMultiplier = _currentScore > 80 ? 1.53f : 1.5f;
    freezeStart = engine::clock().time();
    if (scoreText) scoreText->color = kRed;
}

void Score::IncrementScore() {
    _currentScore += 1;
    setText(scoreText, formatD2(_currentScore));
    if (!engine::gamesService().isSignedIn() || levelNumber == 1) return;
    static const std::pair<int, const std::string*> kSurvival[] = {
        {50, &GPGSIds::achievement_stay_alive_50_seconds},
        {100, &GPGSIds::achievement_stay_alive_100_seconds},
        {150, &GPGSIds::achievement_stay_alive_150_seconds},
        {200, &GPGSIds::achievement_stay_alive_200_seconds},
        {250, &GPGSIds::achievement_stay_alive_250_seconds},
        {300, &GPGSIds::achievement_stay_alive_300_seconds},
        {400, &GPGSIds::achievement_stay_alive_400_seconds},
        {500, &GPGSIds::achievement_stay_alive_500_seconds},
        {666, &GPGSIds::achievement_stay_alive_666_seconds}};
    // The score rises by one per call, so equality meets each threshold once in a run.
    for (const auto& [threshold, id] : kSurvival)
        if (_currentScore == threshold) AchieveNow(*id);
}

void Score::AchieveNow(const std::string& achievet, int /*money*/) {
    // The qualifier picks the free function; without it this method would call itself.
    game::AchieveNow(achievet);
}

void Score::PlayAch() {
    playFirstOneShot(AchieveAudio);
}

void Score::IncrementCoins() {
    _currentCoins += 1;
    setText(coinsText, formatD1(_currentCoins));
}

void Score::IncrementBronze() {
    _bronze += 1;
}

// Up to three lives show as icons; from four on, one icon and a count. So 3 lights all three,
// while 4 lights live1 alone beside "x4". A negative count leaves the display as it was.
void Score::showLives() {
    int n = PlayerLives;
    if (n < 0) return;
    setActive(live1, n >= 1);
    setActive(live2, n >= 2 && n <= 3);
    setActive(live3, n == 3);
    setText(liveslabel, n >= 4 ? std::string(1, 'x').append(formatD1(n)) : "");
}

void Score::SetLives(int a) {
    PlayerLives = a;
    showLives();
}

void Score::IncrementLives() {
    if (PlayerLives < 0) return;
    // Zero stays zero: an extra life cannot bring back a player who has none, only SetLives() can.
    if (PlayerLives >= 1) PlayerLives += 1;
    showLives();
}

void Score::DescreaseLives() {
    if (PlayerLives < 0) return;
    // The count stops at zero, so further hits never make it negative.
    if (PlayerLives >= 1) PlayerLives -= 1;
    showLives();
}

void Score::CalculateHighScore() {
    bool newBest = false;
    if (levelNumber == 0 && _currentScore > _highScore) {
        _highScore = _currentScore;
        SPlayerPrefs::SetInt(HIGHSCORE_KEY, _highScore);
        newBest = true;
    } else if (levelNumber == 2 && _currentScore > _highScore2) {
        _highScore2 = _currentScore;
        SPlayerPrefs::SetInt(HIGHSCORE_KEY2, _highScore2);
        newBest = true;
    }
    // Assigned on every call, so a run that only equals the best reads false.
    isNewHigh = newBest;
    if (newBest) playFirstOneShot(highscoreAudio);

    AllGameController& game = *AllGameController::instance();
    if (levelNumber == 0 || levelNumber == 2) {
        int best = levelNumber == 0 ? _highScore : _highScore2;
        // Posts the stored best even when this run did not beat it.
        GPLeaderboard::instance()->PostScore(best, levelNumber);
        game.highScore = best;
        highScore = best;
    }
    _AllCoins += _currentCoins;
    SPlayerPrefs::SetInt(COINS_KEY, _AllCoins);
    game.mained += _currentCoins;
    SPlayerPrefs::SetInt("MAINED_COINS", game.mained);
    if (engine::gamesService().isSignedIn())
        engine::gamesService().incrementEvent(GPGSIds::event_maining, _currentCoins);
    SPlayerPrefs::SetInt("BRONZE", _bronze);
    game.AllCoins = _AllCoins;
    game.BronzeCoins = _bronze;
    setText(bronzeslabel, formatD1(game.BronzeCoins));
    // Tested with >= because one run can jump past a threshold: 190 coins plus 25 gives 215. Once
    // passed, the achievement is requested again at each later run's end.
    if (game.mained >= 200) AchieveNow(GPGSIds::achievement_win_200_coins);
    if (game.mained >= 500) AchieveNow(GPGSIds::achievement_win_500_coins);
    if (game.mained >= 1000) AchieveNow(GPGSIds::achievement_win_1000_coins);
}

}  // namespace game

#pragma once
// The per-run record of a world's run scene: score (survival time in points), the coins and
// bronze coins of this run, the lives on screen, the game-speed factor every hazard multiplies
// into its step, and the best times. When the run ends it books the result: best time,
// balances, won coins, the leaderboard and the coin achievements.
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/ui/ui_text.h"
#include "game/core/singleton.h"

namespace game {

class Score : public Singleton<Score> {
public:
    static constexpr std::string_view kTypeName = "Score";
    static inline const std::string HIGHSCORE_KEY = "highscore";
    static inline const std::string HIGHSCORE_KEY2 = "highscore2";
    static inline const std::string COINS_KEY = "coins";

    // Scene settings.
    engine::Ref<engine::UIText> scoreText;
    engine::Ref<engine::UIText> coinsText;
    engine::Ref<engine::SceneObject> live1, live2, live3;
    engine::Ref<engine::UIText> liveslabel;
    engine::Ref<engine::UIText> bronzeslabel;
    int levelNumber = 0;
    std::vector<engine::AudioClip> AchieveAudio;
    std::vector<engine::AudioClip> highscoreAudio;
    float timeMultiplier = 1;

    static void describe(engine::Settings<Score>& s) {
        s.field("scoreText", &Score::scoreText)
            .field("coinsText", &Score::coinsText)
            .field("live1", &Score::live1)
            .field("live2", &Score::live2)
            .field("live3", &Score::live3)
            .field("liveslabel", &Score::liveslabel)
            .field("bronzeslabel", &Score::bronzeslabel)
            .field("levelNumber", &Score::levelNumber)
            .range(0, 2)
            .field("AchieveAudio", &Score::AchieveAudio)
            .field("highscoreAudio", &Score::highscoreAudio)
            .field("timeMultiplier", &Score::timeMultiplier)
            .range(0, 1000);
    }

    // Run state read and set by other parts of the game.
    int highScore = 0;
    float ttime = 1;
    bool isNewHigh = false;
    bool isCaged = false;
    bool bossisdead = false;
    bool isShield = false;      // the player's shield is up
    int shieldHP = 5;           // hits the shield still takes
    bool PlayerGotHit = false;  // the player has taken damage in this run

    int currentScore() const { return _currentScore; }
    int currentCoins() const { return _currentCoins; }
    int allCoins() const { return _AllCoins; }
    int bronze() const { return _bronze; }

    void IncrementScore();
    void IncrementCoins();
    void IncrementBronze();
    void SetLives(int a);
    void IncrementLives();
    void DescreaseLives();
    int GetLives() const { return PlayerLives; }
    void FreezeTime();
    void SpeedUpTime();
    // `money` is what callers offer for the achievement; the games service takes none.
    void AchieveNow(const std::string& achievet, int money = 0);
    void PlayAch();
    void CalculateHighScore();

protected:
    void onCreate() override;
    void onBegin() override;
    void onFrame() override;

private:
    void showLives();

    int _currentScore = 0;
    int _currentCoins = 0;
    int _bronze = 0;
    int _AllCoins = 0;
    int _highScore = 0;
    int _highScore2 = 0;
    int PlayerLives = 1;
    double freezeStart = 0;
};

}  // namespace game

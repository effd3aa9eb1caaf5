#pragma once
// The one component that lives as long as the application: the player's saved progress in
// memory, loaded when it is created, the few operations that change progress outside a run,
// and the text table. It starts the game by loading the menu. Reached through instance().
#include <string>

#include "game/core/singleton.h"
#include "game/run/text_table.h"

namespace game {

class AllGameController : public Singleton<AllGameController>, public TextTable {
public:
    static constexpr std::string_view kTypeName = "AllGameController";
    static inline const std::string HIGHSCORE_KEY = "highscore";
    static inline const std::string HIGHSCORE_KEY2 = "highscore2";
    static inline const std::string COINS_KEY = "coins";

    // Build indices of the scenes.
    static constexpr int kStartupScene = 0;
    static constexpr int kMenuScene = 1;

    int isMuted = 0;
    int unlockedLastWorld = 0;
    int selectedCharacter = 0;
    int AllCoins = 0;
    int BronzeCoins = 0;
    int SkinsBuyed = 0;
    int BronzeCollected = 0;
    int highScore = 0;
    int spended = 0;
    int mained = 0;
    int Boss1defeated = 0;
    int maxLivesPlayer = 3;
    bool isFromGame = false;
    int levelsCount = 2;
    int skinsCount = 9;

    // Balances are passed as new totals; each is written to the store at once.
    void IncreaseCoins(int newcoins);
    void DescreaseCoins(int newcoins);
    void IncreaseBronze(int newcoins);
    void DescreaseBronze(int newcoins);
    void SelectSkin(int id);
    void UnlockedLastWorldIncrease();

protected:
    // Replaces the single-instance registration: this class is found by its first lookup.
    void onCreate() override;
    void onBegin() override;
};

}  // namespace game

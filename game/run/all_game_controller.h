#pragma once
// The one component that lives as long as the application: the player's saved progress in
// memory, loaded when it is created, the few operations that change progress outside a run,
// and the text table. It starts the game by loading the menu. Reached through instance().
//
// It also owns the adverts: the banner shown while a run is paused or over, the interstitial
// offered at a run's end, and the rewarded video of the menu, which pays kRewardCoins and is
// offered again kRewardWait seconds of wall-clock time after one was shown (also across
// restarts, through "REWARDDATE"). The network may pay the reward on a thread of its own; the
// payment is handed over to the main thread, where the balance and the store change. A video
// that ends without paying (closed early, or none came) is followed by a request for the next,
// after a failed load with a pause first, so that the buttons never offer a video that cannot
// come.
#include <memory>
#include <string>
#include <thread>

#include "engine/services/ad_network.h"

#include "game/core/singleton.h"
#include "game/run/reward_date.h"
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
    static constexpr int kFirstWorldScene = 2;  // the worlds follow, in the menu's order

    static constexpr int kRewardCoins = 30;
    static constexpr int kRewardWait = 250;  // seconds
    // Seconds of real time before a load that brought no video is tried again.
    static constexpr double kRewardRetry = 30;
    static inline const std::string REWARDDATE_KEY = "REWARDDATE";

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

    // The skin a run shows and plays: the selection, or skin 0 for a saved one outside the
    // catalogue (a damaged store), which is left as it is.
    int selectedSkin() const {
        return selectedCharacter < 0 || selectedCharacter > skinsCount ? 0 : selectedCharacter;
    }
    // A rewarded video may be offered whatever RewardDate says.
    bool ToReward = true;
    // Before this moment (local time) no rewarded video is offered, unless ToReward.
    LocalTime RewardDate = 0;

    // Reads the saved progress into the fields above (at creation; again when a watched replay
    // starts from its own progress and when it gives the player's back).
    void loadProgress();

    // The lives a run with the skin starts with (a skin outside the catalogue: the free one's).
    static int livesOfSkin(int skin);

    // Balances are passed as new totals; each is written to the store at once.
    void IncreaseCoins(int newcoins);
    void DescreaseCoins(int newcoins);
    void IncreaseBronze(int newcoins);
    void DescreaseBronze(int newcoins);
    void SelectSkin(int id);
    void UnlockedLastWorldIncrease();

    // Adverts; nothing shows what has not loaded.
    void ShowBanner();
    void HideBanner();
    void LoadInter();
    bool ShowInter();  // whether one was shown
    void LoadReward();
    void ShowReward();
    // Main thread only (the network's own call is handed over to it).
    void HandleRewardBasedVideoRewarded(const engine::AdReward& args);
    // Main thread: a video closed without paying, or a load brought none.
    void HandleRewardBasedVideoMissed(engine::VideoMiss why);
    // A rewarded video may be offered now: the menu shows its buttons by this.
    bool RewardAvailable() const;
    // What the network calls when a video has paid, from whatever thread it uses.
    const engine::RewardHandler& rewardHandler() const { return _rewardHandler; }

protected:
    // Replaces the single-instance registration: this class is found by its first lookup.
    void onCreate() override;
    void onBegin() override;
    void onFrame() override;
    void onDestroy() override;

private:
    void SetUpAdverts();
    void RestoreRewardDate();

    std::unique_ptr<engine::BannerAd> bannerView;
    std::unique_ptr<engine::InterstitialAd> interstitial;
    engine::RewardedVideo* rewardBasedVideo = nullptr;
    engine::RewardHandler _rewardHandler;
    int _rewardHandlerId = -1;
    int _missHandlerId = -1;
    double _retryRewardAt = -1;  // real time of the next request after a failed load; -1 none
    std::thread::id _mainThread;
};

}  // namespace game

/*
 * Holds the player's progress in memory beside its stored copy, and runs the adverts. onCreate
 * loads the progress, then onBegin sets up the adverts, requests the menu scene and restores the
 * wait for the next rewarded video. Changes to balances, skin and unlocked worlds go to the field
 * and the store in the same call. A rewarded video goes round a loop: LoadReward asks for it,
 * ShowReward shows it and starts the wait, and the reward or miss handler leads to the next
 * LoadReward, at once or through onFrame after a pause.
 */
#include "game/run/all_game_controller.h"

#include <cstdio>
#include <string>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "game/audio/music_audio_player.h"
#include "game/core/s_player_prefs.h"
#include "game/services/ad_settings.h"
#include "game/services/gp_leaderboard.h"

namespace game {

namespace {

// A double as the network reports it: "1", "2.5".
std::string amountText(double amount) {
    // %g gives at most six significant digits, so 32 characters hold any result; 1234567 would
    // read "1.23457e+06".
    char out[32];
    std::snprintf(out, sizeof out, "%g", amount);
    return out;
}

}  // namespace

void AllGameController::onCreate() {
    // Kept for the assertion in HandleRewardBasedVideoRewarded, so this must run on the main
    // thread.
    _mainThread = std::this_thread::get_id();
    // Needed before onBegin loads the menu, or this object would go away with the startup scene.
    engine::keepAcrossLoads(object());
    // Read here and not in loadProgress, so loading progress again for a replay leaves the mute
    // setting alone.
    isMuted = SPlayerPrefs::GetInt("SET_MUTED", 0);
    loadProgress();
    // One line of what was kept, so a player's report or the browser test can tell that
    // progress survived a restart.
    engine::log::info("Progress: best " + std::to_string(highScore) + ", best in world 2 " +
                      std::to_string(SPlayerPrefs::GetInt(HIGHSCORE_KEY2, 0)) + ", coins " +
                      std::to_string(AllCoins) + ", bronze " + std::to_string(BronzeCoins));
    // The music player's channels start at the music volume; a saved mute silences them.
    if (isMuted == 1)
        if (auto music = MusicAudioPlayer::instance()) music->MuteAudioVolume();
}

void AllGameController::loadProgress() {
    unlockedLastWorld = SPlayerPrefs::GetInt("SET_LASTWORLD", 0);
    // Has to come before maxLivesPlayer, which is worked out from it through selectedSkin().
    selectedCharacter = SPlayerPrefs::GetInt("SET_SELCHARACTER", 0);
    // The menu sets it again as a run starts; a run started without the menu (a replay) plays
    // with the same lives.
    maxLivesPlayer = livesOfSkin(selectedSkin());
    highScore = SPlayerPrefs::GetInt(HIGHSCORE_KEY, 0);
    AllCoins = SPlayerPrefs::GetInt(COINS_KEY, 0);
    BronzeCoins = SPlayerPrefs::GetInt("BRONZE", 0);
    mained = SPlayerPrefs::GetInt("MAINED_COINS", 0);
    spended = SPlayerPrefs::GetInt("SPENDED_COINS", 0);
    SkinsBuyed = SPlayerPrefs::GetInt("BOUGHT_SKINS", 0);
    BronzeCollected = SPlayerPrefs::GetInt("BRONZE_COLLECTEDALL", 0);
    Boss1defeated = SPlayerPrefs::GetInt("BOSS_1DEAD", 0);
}

void AllGameController::onBegin() {
    SetUpAdverts();
    // A provisional value: RestoreRewardDate replaces it, except when the saved date cannot be
    // parsed. Then today's midnight stays and ToReward makes the offer.
    RewardDate = midnightOf(localClock().now());
    engine().scenes().load(kMenuScene);
    if (auto games = GPLeaderboard::instance()) games->LogIn();
    RestoreRewardDate();
}

void AllGameController::onDestroy() {
    // The handlers capture this, so they are taken off the network's video object before the
    // component goes. An id of -1 means that none was registered. The video object is borrowed, so
    // it is only let go, not destroyed.
    if (rewardBasedVideo && _rewardHandlerId >= 0)
        rewardBasedVideo->removeRewardHandler(_rewardHandlerId);
    if (rewardBasedVideo && _missHandlerId >= 0)
        rewardBasedVideo->removeMissHandler(_missHandlerId);
    rewardBasedVideo = nullptr;
    if (bannerView) bannerView->destroy();
    if (interstitial) interstitial->destroy();
}

void AllGameController::SetUpAdverts() {
    engine::AdNetwork& network = engine::adNetwork();
    network.initialise(ad_build::kApplicationId);
    bannerView = network.createBanner(ad_build::kBannerUnit, engine::AdSize::SmartBanner,
                                      engine::AdPosition::Top);
    interstitial = network.createInterstitial(ad_build::kInterstitialUnit);
    rewardBasedVideo = &network.rewardedVideo();
    // Wrapped once and kept in a member, so rewardHandler() gives out the same thread-changing
    // handler that the network gets.
    _rewardHandler = engine::onMainThread(
        [this](const engine::AdReward& reward) { HandleRewardBasedVideoRewarded(reward); },
        handle());
    _rewardHandlerId = rewardBasedVideo->addRewardHandler(_rewardHandler);
    _missHandlerId = rewardBasedVideo->addMissHandler(
        [this](engine::VideoMiss why) { HandleRewardBasedVideoMissed(why); });
    // Comes after both handlers are registered, so that the outcome of this first request reaches
    // them.
    LoadReward();
}

void AllGameController::RestoreRewardDate() {
    const LocalTime now = localClock().now();
    const std::string saved = SPlayerPrefs::GetString(REWARDDATE_KEY, "0");
    // "0" is the default given to GetString above: with no date stored, the first video is offered
    // without a wait.
    if (saved == "0") {
        ToReward = true;
        RewardDate = now;
    } else if (auto date = parseLocalTime(saved)) {
        RewardDate = *date;
        engine::log::info(formatLocalTime(RewardDate) + " STAR");
        ToReward = now > RewardDate;
    } else {
        // Written in another culture than today's, or damaged: a lost wait costs the player
        // nothing, a start-up that stops costs the game.
        engine::log::warning(
            engine::str("REWARDDATE \"", saved, "\" is not a date here; a video is offered"));
        ToReward = true;
    }
    engine::log::info(ToReward ? "True" : "False");
}

void AllGameController::IncreaseCoins(int newcoins) {
    // The argument replaces the balance: to spend 40 of 100 coins a caller passes 60, not 40.
    SPlayerPrefs::SetInt(COINS_KEY, newcoins);
    AllCoins = newcoins;
}

void AllGameController::DescreaseCoins(int newcoins) {
    IncreaseCoins(newcoins);
}

void AllGameController::IncreaseBronze(int newcoins) {
    SPlayerPrefs::SetInt("BRONZE", newcoins);
    BronzeCoins = newcoins;
}

void AllGameController::DescreaseBronze(int newcoins) {
    IncreaseBronze(newcoins);
}

int AllGameController::livesOfSkin(int skin) {
    static constexpr int kLives[] = {3, 4, 4, 5, 6, 5, 7, 8, 11, 1};
    // Skin 8 gives 11 lives and skin 9 gives 1; -1 and 10 fall back to 3. The table's last index,
    // 9, matches skinsCount, up to which selectedSkin() accepts a selection, so the two need
    // changing together.
    return skin < 0 || skin >= int(std::size(kLives)) ? kLives[0] : kLives[skin];
}

void AllGameController::SelectSkin(int id) {
    // Stored without a range check, which selectedSkin() makes on reading. maxLivesPlayer is not
    // updated here.
    selectedCharacter = id;
    SPlayerPrefs::SetInt("SET_SELCHARACTER", id);
}

void AllGameController::UnlockedLastWorldIncrease() {
    unlockedLastWorld += 1;
    SPlayerPrefs::SetInt("SET_LASTWORLD", unlockedLastWorld);
}

bool AllGameController::RewardAvailable() const {
    return localClock().now() > RewardDate || ToReward;
}

void AllGameController::ShowBanner() {
    if (!bannerView) return;
    bannerView->load(engine::adNetwork().defaultRequest());
    bannerView->show();
}

void AllGameController::HideBanner() {
    if (bannerView) bannerView->hide();
}

void AllGameController::LoadInter() {
    if (interstitial) interstitial->load(engine::adNetwork().defaultRequest());
}

bool AllGameController::ShowInter() {
    engine::log::info("Showing inter");
    if (!interstitial || !interstitial->isLoaded()) return false;
    interstitial->show();
    return true;
}

void AllGameController::onFrame() {
    // Unscaled time keeps the retry running while a pause or the game-over panel holds the time
    // scale at 0.
    if (_retryRewardAt < 0 || engine().clock().unscaledTime() < _retryRewardAt) return;
    _retryRewardAt = -1;
    LoadReward();
}

void AllGameController::LoadReward() {
    // Drops a pending retry, since this request takes its place. It is cleared before load(): a
    // miss reported from inside that call would set a new retry time, which clearing afterwards
    // would erase.
    _retryRewardAt = -1;
    if (rewardBasedVideo)
        rewardBasedVideo->load(engine::adNetwork().defaultRequest(), ad_build::kRewardedUnit);
}

void AllGameController::ShowReward() {
    const LocalTime now = localClock().now();
    engine::log::info(formatLocalTime(now) + " Now");
    engine::log::info(formatLocalTime(RewardDate));
    if (!RewardAvailable()) {
        engine::log::info("Not showing REWARD");
        return;
    }
    engine::log::info("Showing REWARD");
    // Returns before the wait is touched, so a video that was not ready does not cost the player
    // the offer.
    if (!rewardBasedVideo || !rewardBasedVideo->isLoaded()) return;
    rewardBasedVideo->show();
    ToReward = false;
    // A video shown at 12:00:00 sets 12:04:10, and the next is offered only after that moment.
    // Clearing ToReward matters as much, because RewardAvailable accepts either condition.
    RewardDate = now + kRewardWait;
    SPlayerPrefs::SetString(REWARDDATE_KEY, formatLocalTime(RewardDate));
}

void AllGameController::HandleRewardBasedVideoRewarded(const engine::AdReward& args) {
    ENGINE_ASSERT(std::this_thread::get_id() == _mainThread,
                  "a reward is paid on the main thread (hand it over with onMainThread)");
    LoadReward();
    engine::log::info("HandleRewardBasedVideoRewarded event received for " +
                      amountText(args.amount) + " " + args.type);
    // The network's amount is its own; a video is always worth the same here.
    IncreaseCoins(AllCoins + kRewardCoins);
}

void AllGameController::HandleRewardBasedVideoMissed(engine::VideoMiss why) {
    // A video closed early shows that the network had one to give, so the next is requested
    // without a pause.
    if (why == engine::VideoMiss::ClosedEarly) {
        LoadReward();
        return;
    }
    // Asking again at once would only ask an empty network every frame.
    engine::log::info("No rewarded video came; asking again later");
    // A miss at 100 s is retried in the first frame at or after 130 s.
    _retryRewardAt = engine().clock().unscaledTime() + kRewardRetry;
}

}  // namespace game

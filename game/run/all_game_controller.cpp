#include "game/run/all_game_controller.h"

#include "engine/scene/scene_manager.h"
#include "game/audio/music_audio_player.h"
#include "game/core/s_player_prefs.h"
#include "game/services/gp_leaderboard.h"

namespace game {

void AllGameController::onCreate() {
    engine::keepAcrossLoads(object());
    isMuted = SPlayerPrefs::GetInt("SET_MUTED", 0);
    unlockedLastWorld = SPlayerPrefs::GetInt("SET_LASTWORLD", 0);
    selectedCharacter = SPlayerPrefs::GetInt("SET_SELCHARACTER", 0);
    highScore = SPlayerPrefs::GetInt(HIGHSCORE_KEY, 0);
    AllCoins = SPlayerPrefs::GetInt(COINS_KEY, 0);
    BronzeCoins = SPlayerPrefs::GetInt("BRONZE", 0);
    mained = SPlayerPrefs::GetInt("MAINED_COINS", 0);
    spended = SPlayerPrefs::GetInt("SPENDED_COINS", 0);
    SkinsBuyed = SPlayerPrefs::GetInt("BOUGHT_SKINS", 0);
    BronzeCollected = SPlayerPrefs::GetInt("BRONZE_COLLECTEDALL", 0);
    Boss1defeated = SPlayerPrefs::GetInt("BOSS_1DEAD", 0);
    // The music player's channels start at the music volume; a saved mute silences them.
    if (isMuted == 1)
        if (auto music = MusicAudioPlayer::instance()) music->MuteAudioVolume();
}

void AllGameController::onBegin() {
    engine().scenes().load(kMenuScene);
    if (auto games = GPLeaderboard::instance()) games->LogIn();
}

void AllGameController::IncreaseCoins(int newcoins) {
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

void AllGameController::SelectSkin(int id) {
    selectedCharacter = id;
    SPlayerPrefs::SetInt("SET_SELCHARACTER", id);
}

void AllGameController::UnlockedLastWorldIncrease() {
    unlockedLastWorld += 1;
    SPlayerPrefs::SetInt("SET_LASTWORLD", unlockedLastWorld);
}

}  // namespace game

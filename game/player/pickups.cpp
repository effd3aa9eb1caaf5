/*
 * Turns a contact into its effect on the run: coins, slow motion, a shield, a life, a sound, or
 * the return of an object to the pool. The score pickups share one class and branch on its type,
 * and nearly all of them act through the Score instance. Bronze also updates the lifetime count
 * held by AllGameController and saved in the preferences.
 */
#include "game/player/pickups.h"

#include "engine/engine.h"
#include "game/audio/music_audio_player.h"
#include "game/core/object_pool.h"
#include "game/core/s_player_prefs.h"
#include "game/player/player_weap.h"
#include "game/run/all_game_controller.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"

namespace game {
namespace {

constexpr int kWorldTwo = 2;

}  // namespace

// Adds the coins one at a time through the same call a single coin uses; zero or less adds
// nothing.
void IncrementCoinsInteractable::coins(int n) {
    Score& score = *Score::instance();
    for (int i = 0; i < n; ++i) score.IncrementCoins();
}

void IncrementCoinsInteractable::shield() const {
    // A name the pool does not know gives none: the token then does nothing.
    if (!shldPrefab) return;
    auto shield = ObjectPool::instance()->GetObjectForType(shldPrefab->name(), false);
    if (!shield) return;
    shield->setActive(true);
    if (auto weap = shield->findComponent<PlayerWeap>()) weap->Refresh();
}

// Pays a random handful of ordinary coins as well as the bronze one: a draw of 100 gives 100
// coins, or 150 in world two.
void IncrementCoinsInteractable::bronze() {
    Score& score = *Score::instance();
    AllGameController& game = *AllGameController::instance();
    int n = engine::random().rangeInt(80, 149);
    if (score.levelNumber == kWorldTwo) n += 50;
    coins(n);
    score.IncrementBronze();
    score.AchieveNow(GPGSIds::achievement_collect_bronze_coin, 10);
    // The count of every bronze coin ever collected outlives the run.
    SPlayerPrefs::SetInt("BRONZE_COLLECTEDALL", game.BronzeCollected + 1);
    game.BronzeCollected += 1;
    // The thresholds are tested against the count with this coin included. They are not exclusive:
    // a count of 5 reports the achievements for 2 and 5, and a count of 6 reports both again.
    const int c = game.BronzeCollected;
    if (c >= 2) score.AchieveNow(GPGSIds::achievement_collect_2_bronze_coins, 10);
    if (c >= 5) score.AchieveNow(GPGSIds::achievement_collect_5_bronze_coins, 10);
    if (c >= 10) score.AchieveNow(GPGSIds::achievement_collect_10_bronze_coins, 10);
}

void IncrementCoinsInteractable::Interact(engine::SceneObject& /*interacted*/) {
    Score& score = *Score::instance();
    switch (type) {
        case kCoin:
            score.IncrementCoins();
            break;
        case kSlowMotion:
            score.FreezeTime();
            score.AchieveNow(GPGSIds::achievement_slowmo, 10);
            break;
        case kShield:
            shield();
            break;
        case kCoinBag: {
            int n = engine::random().rangeInt(5, 11);
            if (score.levelNumber == kWorldTwo) n += 10;
            coins(n);
            break;
        }
        case kBronze:
            bronze();
            break;
        default:
            break;
    }
}

// At the limit the pickup adds nothing, but the object's other behaviours, such as its sound or
// its pooling, still run.
void IncrementLifeInteractable::Interact(engine::SceneObject& /*interacted*/) {
    Score& score = *Score::instance();
    const AllGameController& game = *AllGameController::instance();
    if (score.GetLives() < game.maxLivesPlayer || game.selectedSkin() == kUnboundedCharacter)
        score.IncrementLives();
}

void PlayClipInteractable::Interact(engine::SceneObject& /*interacted*/) {
    if (clipToPlay) MusicAudioPlayer::instance()->PlayOneShot(clipToPlay);
}

void PoolGameobjectInteractable::Interact(engine::SceneObject& /*interacted*/) {
    if (objectToPool) ObjectPool::instance()->PoolObject(*objectToPool);
}

}  // namespace game

/*
 * Takes boss hits on a body part while the life count itself lives in a parent component. A
 * counted contact lowers that count, shows the feedback and passes the new count to the marker
 * update, which in turn starts the victory at exactly zero. The victory pays rewards, stores the
 * defeat and then ends the run.
 */
#include "game/hazards/pool_when_hit_object_with_tag_boss.h"

#include "engine/engine.h"
#include "engine/physics/collider_2d.h"
#include "engine/scene/placement.h"
#include "game/audio/music_audio_player.h"
#include "game/core/object_pool.h"
#include "game/core/s_player_prefs.h"
#include "game/core/tags.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"

namespace game {

namespace {

void hide(const engine::Ref<engine::SceneObject>& marker) {
    if (marker) marker->setActive(false);
}

}  // namespace

void PoolWhenHitObjectWithTagBoss::onContact(engine::Collider2D& other) {
    if (!other.object().hasTag(tags::kBossHurting)) return;
    const double now = engine::clock().time();
    if (!(tm + kImmunity < now)) return;
    // Stamped before the boss is looked up, so the half-second pause also limits the feedback on a
    // body without one.
    tm = now;
    // A body without a boss still shows the hit; there are no lives to take.
    auto boss = findComponentInParent<MoveToPlayerPositionBoss1_2>();
    if (boss) boss->lives -= 1;
    ObjectPool::ShowAt(onHitEffect, placement().position());
    MusicAudioPlayer::PlayOneShotOfAny(onHitAudioClips);
    if (boss) DoLives(boss->lives);
}

// The cases fall through so that a count hides its own marker and those of all higher counts: 3
// hides lv4, while 1 hides lv2, lv3 and lv4. Counts above 3 or below 0 change nothing, so later
// hits on a dead boss cannot pay twice.
void PoolWhenHitObjectWithTagBoss::DoLives(int lives) {
    switch (lives) {
        case 0:
            hide(lv1);
            [[fallthrough]];
        case 1:
            hide(lv2);
            [[fallthrough]];
        case 2:
            hide(lv3);
            [[fallthrough]];
        case 3:
            hide(lv4);
            break;
        default:
            return;
    }
    if (lives == 0) BossDie();
}

void PoolWhenHitObjectWithTagBoss::BossDie() {
    Score* score = Score::instance().get();
    AllGameController* game = AllGameController::instance().get();
    if (game && score && game->Boss1defeated == 0) {
        // The reward of the first victory only.
        for (int i = 0; i < 100; ++i) score->IncrementCoins();
        score->IncrementBronze();
        game->Boss1defeated = 1;
    }
    if (score) {
        score->AchieveNow(GPGSIds::achievement_beat_first_boss, 10);
        // The thresholds add up rather than exclude each other: a count of 5 reports both the 2
        // and the 5 coin achievements. Without a game controller the count is 0 and none is
        // reported.
        const int c = game ? game->BronzeCollected : 0;
        if (c >= 2) score->AchieveNow(GPGSIds::achievement_collect_2_bronze_coins, 10);
        if (c >= 5) score->AchieveNow(GPGSIds::achievement_collect_5_bronze_coins, 10);
        if (c >= 10) score->AchieveNow(GPGSIds::achievement_collect_10_bronze_coins, 10);
    }
    // The defeat is saved and flagged before OnGameOver, so code run from there already finds the
    // boss dead.
    SPlayerPrefs::SetInt(BOSS_DEAD_KEY, 1);
    if (score) score->bossisdead = true;
    if (auto run = GameStateController::instance()) {
        run->PlayAch();
        run->OnGameOver();
    }
    object().setActive(false);
}

}  // namespace game

// Hits, shield hits, cages and death on the real world-0 run, through real contacts where the
// contact is the point.
#include <gtest/gtest.h>

#include "engine/audio/mixer.h"
#include "engine/platform/platform.h"
#include "engine/render/sprite_renderer.h"
#include "game/player/pickups.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/player/player_rig.h"

namespace game {
namespace player_health_test {
namespace {

using engine::LogLevel;
using testing::CharacterRig;
using testing::PlayerRig;
using testing::touchable;

// Hurts the player and reads back lives, size, shield and the state of the run. Where only the
// outcome matters, hit calls ApplyDamage directly; where the contact matters, a template is
// spawned on the player and frames are stepped. A cooldown separates ordinary hits: 0.3 seconds
// after one, a touching enemy still costs nothing, and by 0.4 it hurts again, so the tests wait
// 0.4 before a hit that must count. This first template is a short effect that leaves play after
// 0.2 seconds.
const std::string kSpark = R"({"name": "Spark", "components": [
    {"component": "PoolAfterTime", "timeInSeconds": 0.2}]})";
// PlayerDeathInteractable hurts without removing its object, so this enemy stays on the player and
// can hurt again.
const std::string kEnemy = touchable("Enemy", R"({"component": "PlayerDeathInteractable"},
    {"component": "DestroyEnemy", "objectToPool": {"object": "self"}})");
// Same components as the plain enemy; the tag alone makes this one a cager.
const std::string kCager = touchable("Cager", R"({"component": "PlayerDeathInteractable"},
    {"component": "DestroyEnemy", "objectToPool": {"object": "self"}})",
                                     "CageItFly");
// PlayerDeathBothInteractable is the variant that uses the enemy up when its hit lands.
const std::string kSpent = touchable("Spent", R"({"component": "PlayerDeathBothInteractable"},
    {"component": "DestroyEnemy", "objectToPool": {"object": "self"}})");

// Hits far enough apart that each one counts.
void hit(PlayerRig& rig) {
    // The wait comes before the blow, so even the first hit of a run counts and the caller can
    // check the result at once.
    rig.stage.runFor(0.4);
    rig.health->ApplyDamage();
}

TEST(PlayerHealth, EachLifeLostShrinksOneStepAndTheLastHitEndsTheRunAtOnce) {
    PlayerRig rig(3);
    EXPECT_EQ(rig.score().GetLives(), 3);
    // The rig holds a raw pointer, which cannot tell that its object is gone. This reference turns
    // false once the character is destroyed.
    engine::Ref<engine::SceneObject> player = rig.player;
    hit(rig);
    EXPECT_EQ(rig.score().GetLives(), 2);
    // Each lost life takes about 0.133 off the scale: 1, then 0.867, then 0.733.
    EXPECT_NEAR(rig.size(), 0.867f, 1e-3f);
    EXPECT_TRUE(rig.score().PlayerGotHit);
    hit(rig);
    EXPECT_EQ(rig.score().GetLives(), 1);
    EXPECT_NEAR(rig.size(), 0.733f, 1e-3f);
    hit(rig);
    // Read before the next frame, because size() goes through the raw player pointer and that
    // frame removes the character.
    EXPECT_NEAR(rig.size(), 0.733f, 1e-3f);  // no shrink: straight to death
    EXPECT_EQ(rig.score().GetLives(), 0);
    EXPECT_TRUE(rig.runOver());
    rig.stage.frame();
    EXPECT_FALSE(player);  // the character is gone
}

// The same through the shipped enemy touching the whole character: each is spent by its
// hit, shows the hit effect, and the third ends the run and removes the character.
TEST(PlayerHealth, TheWorldsEnemyCostsALifeATouchUntilTheRunEnds) {
    CharacterRig rig;
    engine::Ref<engine::SceneObject> player = rig.player;
    for (int lives : {2, 1, 0}) {
        rig.stage.runFor(0.4);
        engine::SceneObject& enemy = rig.fromPool("Enemy", rig.playerAt());
        rig.stage.frame();
        EXPECT_FALSE(enemy.activeSelf()) << lives;
        EXPECT_EQ(rig.score().GetLives(), lives);
        bool effect = false;
        for (auto& o : rig.stage.engine().allObjects())
            effect = effect || (o->name() == "HitEffect" && o->activeInHierarchy());
        EXPECT_TRUE(effect) << lives;
    }
    EXPECT_TRUE(GameStateController::instance()->isGameOver());
    EXPECT_FALSE(player);
}

// The shipped enemy's touches through real contacts: a life lost buzzes briefly and the end
// of the run longer; with the sound off nothing buzzes at all.
TEST(PlayerHealth, ALostLifeAndTheRunsEndVibrateUnlessTheSoundIsOff) {
    for (int muted : {0, 1}) {
        SCOPED_TRACE(muted);
        CharacterRig rig;
        AllGameController::instance()->isMuted = muted;
        const int hit = muted ? 0 : PlayerHealth::kHitVibration;
        for (int vibration : {hit, hit, muted ? 0 : PlayerHealth::kDeathVibration}) {
            rig.stage.runFor(0.4);
            rig.fromPool("Enemy", rig.playerAt());
            rig.stage.frame();
            EXPECT_EQ(engine::platform::lastVibration(), vibration);
        }
        EXPECT_TRUE(GameStateController::instance()->isGameOver());
    }
}

TEST(PlayerHealth, WithOneLifeTheFirstHitEndsTheRun) {
    PlayerRig rig(1);
    hit(rig);
    EXPECT_TRUE(rig.runOver());
    EXPECT_EQ(rig.score().GetLives(), 0);
}

TEST(PlayerHealth, TwoEnemiesTogetherCostOneLifeAndALastingContactHurtsAgainAfterTheCooldown) {
    PlayerRig rig(3, {kEnemy, kSpark});
    rig.health->playerDamageEffect = rig.stage.engine().templates().find("Spark");
    rig.stage.runFor(0.4);
    rig.spawnOnPlayer("Enemy");
    rig.spawnOnPlayer("Enemy");
    rig.stage.frame();
    EXPECT_EQ(rig.score().GetLives(), 2);
    EXPECT_EQ(ObjectPool::instance()->pooledObjects[1].size(), 0u);  // the effect is in play
    // Both enemies are still touching the player. At 0.3 seconds the lives stay at 2, and the next
    // 0.1 costs one more life, again one for the pair.
    rig.stage.runFor(0.3);
    EXPECT_EQ(rig.score().GetLives(), 2);
    rig.stage.runFor(0.1);
    EXPECT_EQ(rig.score().GetLives(), 1);
}

TEST(PlayerHealth, RemembersTheTemplateBehindTheLastCountedHit) {
    // A wall's piece deals the hit, the wall's template name is what is kept; an enemy within
    // the cooldown changes nothing, a cager's cage is noted too.
    const std::string wall = R"({"name": "Wall", "children": [{"name": "Piece", "components": [
        {"component": "CircleCollider2D", "radius": 0.3, "isTrigger": true},
        {"component": "PlayerDeathInteractable"}]}]})";
    PlayerRig rig(3, {wall, kEnemy, kCager});
    EXPECT_STREQ(rig.health->lastHurtBy(), "");
    rig.stage.runFor(0.4);
    engine::SceneObject& piece = rig.spawnOnPlayer("Wall");
    rig.stage.frame();
    EXPECT_EQ(rig.score().GetLives(), 2);
    EXPECT_STREQ(rig.health->lastHurtBy(), "Wall");
    // The returned object is the wall's root, so this switches off its piece too. Left in place,
    // the wall could deal the next hit and the name would not change.
    piece.setActive(false);
    rig.spawnOnPlayer("Enemy");
    rig.stage.frame();
    EXPECT_STREQ(rig.health->lastHurtBy(), "Wall");  // within the cooldown: no hit
    // No new enemy is spawned: the one already touching lands its hit when the cooldown runs out.
    rig.stage.runFor(0.4);
    EXPECT_EQ(rig.score().GetLives(), 1);
    EXPECT_STREQ(rig.health->lastHurtBy(), "Enemy");
    // Arrives soon after the enemy's hit and still takes effect, so the cooldown does not hold
    // back a cage.
    rig.spawnOnPlayer("Cager");
    rig.stage.frame();
    EXPECT_TRUE(rig.score().isCaged);
    EXPECT_STREQ(rig.health->lastHurtBy(), "Cager");
}

TEST(PlayerHealth, ShieldedHitsSpendTheShieldNotLives) {
    PlayerRig rig(3);
    rig.score().isShield = true;
    rig.score().shieldHP = 5;
    // Five spaced hits take the shield from 5 to 0 one by one, with lives and size untouched.
    for (int i = 0; i < 5; ++i) hit(rig);
    EXPECT_EQ(rig.score().shieldHP, 0);
    EXPECT_EQ(rig.score().GetLives(), 3);
    EXPECT_FLOAT_EQ(rig.size(), 1);
    rig.health->ApplyDamage();  // within the cooldown: not even the shield counts it
    EXPECT_EQ(rig.score().shieldHP, 0);
}

// A shielded hit on the whole character, by the world's own projectile: the shield's effect
// from the scene's pool at the character, one of the shield clips, a point of strength.
TEST(PlayerHealth, AShieldedHitShowsTheShieldEffectAndSoundsTheShieldClip) {
    CharacterRig rig;
    rig.shieldUp();
    rig.health->onHitAudioClips.clear();  // so that a voice now can only be the shield's clip
    rig.stage.runFor(1.5);                // the token's own sound is over
    engine::Mixer& mixer = rig.stage.engine().system<engine::Mixer>();
    const int voices = mixer.voiceCount();
    const engine::Vec3 at = rig.playerAt();
    engine::SceneObject& shot = rig.fromPool("Projectile", at);
    for (int i = 0; i < 60 && rig.score().shieldHP == 5; ++i) {
        shot.placement().setPosition(at);  // it would fly on before it grew
        rig.stage.frame();
    }
    EXPECT_EQ(rig.score().shieldHP, 4);
    EXPECT_EQ(rig.score().GetLives(), 3);
    EXPECT_FALSE(rig.score().PlayerGotHit);
    EXPECT_EQ(mixer.voiceCount(), voices + 1);
    int shieldEffects = 0, hitEffects = 0;
    for (auto& o : rig.stage.engine().allObjects()) {
        if (!o->activeInHierarchy()) continue;
        if (o->name() == "ShieldHitEffect") {
            ++shieldEffects;
            EXPECT_LT((o->placement().position() - at).length(), 1e-4f);
        }
        hitEffects += o->name() == "HitEffect";
    }
    EXPECT_EQ(shieldEffects, 1);
    EXPECT_EQ(hitEffects, 0);
}

TEST(PlayerHealth, ACagerWithTheShieldUpVanishesAndTheRunGoesOn) {
    PlayerRig rig(3, {kCager});
    rig.score().isShield = true;
    engine::SceneObject& cager = rig.spawnOnPlayer("Cager");
    rig.stage.frame();
    EXPECT_FALSE(cager.activeSelf());
    EXPECT_FALSE(rig.runOver());
    EXPECT_EQ(rig.score().GetLives(), 3);
    EXPECT_FALSE(rig.score().isCaged);
}

TEST(PlayerHealth, ACagerWithoutTheShieldEndsTheRunAndTheCagedCharacterStays) {
    PlayerRig rig(3, {kCager, kEnemy});
    engine::Ref<engine::SceneObject> player = rig.player;
    rig.spawnOnPlayer("Cager");
    rig.stage.frame();
    EXPECT_TRUE(rig.runOver());
    EXPECT_TRUE(rig.score().isCaged);
    EXPECT_EQ(rig.score().GetLives(), 0);
    rig.stage.runFor(1);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->findComponent<engine::SpriteRenderer>()->sprite.path(),
              "Characters/skin_caged");
    EXPECT_TRUE(rig.health->isDead());
    // The caged character takes no more hits: not one dealt at once, nor an enemy resting on
    // it, at the end of the frame (when a death would destroy it) or any frame after.
    rig.health->ApplyDamage();
    rig.stage.frame();
    EXPECT_TRUE(player);
    rig.spawnOnPlayer("Enemy");
    rig.stage.runFor(1);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(rig.score().GetLives(), 0);
    EXPECT_EQ(player->findComponent<engine::SpriteRenderer>()->sprite.path(),
              "Characters/skin_caged");
}

TEST(PlayerHealth, ASpentEnemyGoesWithItsHitButTouchingAnObjectWithoutHealthDoesNothing) {
    // The enemy is spent by its hit; the same enemy touching an object without health (the
    // player's "ppl" child) costs nothing and is not spent.
    PlayerRig rig(3, {kSpent});
    rig.stage.runFor(0.4);
    engine::SceneObject& ppl = rig.stage.createObject("ppl");
    ppl.setTag("ppl");
    // Placed away from the player, so that an enemy put here touches this object alone.
    ppl.placement().setPosition({3, 3, 0});
    ppl.addComponent<engine::CircleCollider2D>().isTrigger = true;
    ppl.addComponent<Interact>();
    engine::SceneObject& spent = rig.spawnOnPlayer("Spent");
    // Moved before any frame runs, so the spawn position on the player never becomes a contact.
    spent.placement().setPosition({3, 3, 0});
    rig.stage.frames(3);
    EXPECT_TRUE(spent.activeSelf());
    EXPECT_EQ(rig.score().GetLives(), 3);
    spent.placement().setPosition(rig.player->placement().position());
    rig.stage.frame();
    EXPECT_FALSE(spent.activeSelf());
    EXPECT_EQ(rig.score().GetLives(), 2);
}

TEST(PlayerHealth, AMissingEffectTemplateShowsNothingAndFailsNothing) {
    PlayerRig rig(3, {kSpark});
    // Known to the template library but not registered with the pool, so the effect can be found
    // by name and yet not be served.
    rig.stage.engine().templates().add(engine::Json::parse(R"({"name": "Unpooled"})"), "test");
    rig.health->playerDamageEffect = rig.stage.engine().templates().find("Unpooled");
    // Both effect fields are set because the two hits differ: the first costs a life, 3 to 2, and
    // the second goes to the shield, 5 to 4.
    rig.health->playerDamageEffects = rig.health->playerDamageEffect;
    hit(rig);
    rig.score().isShield = true;
    hit(rig);
    EXPECT_EQ(rig.score().GetLives(), 2);
    EXPECT_EQ(rig.score().shieldHP, 4);
    EXPECT_EQ(rig.stage.log().count(LogLevel::Error), 0);
}

TEST(PlayerHealth, DyingInSlowMotionIsATragedy) {
    for (bool slow : {true, false}) {
        PlayerRig rig(1, {}, true);
        rig.stage.frames(2);
        // The slow motion has to outlast the 0.4 seconds that hit waits before the blow. The pass
        // without it shows that an ordinary death earns nothing.
        if (slow) rig.score().FreezeTime();
        hit(rig);
        EXPECT_TRUE(rig.runOver());
        EXPECT_EQ(rig.achieved(GPGSIds::achievement_tragedy_cause), slow);
    }
}

TEST(PlayerHealth, ALifePickupAfterAHitRestoresOneStepOfSize) {
    PlayerRig rig(3);
    hit(rig);
    ASSERT_NEAR(rig.size(), 0.867f, 1e-3f);
    IncrementLifeInteractable& life = rig.stage.createWith<IncrementLifeInteractable>("Life");
    // Called directly, without a contact. With 2 of 3 lives there is room for one more, and the
    // size returns from 0.867 to 1.
    life.Interact(*rig.player);
    rig.stage.frame();
    EXPECT_EQ(rig.score().GetLives(), 3);
    EXPECT_FLOAT_EQ(rig.size(), 1);
}

}  // namespace
}  // namespace player_health_test
}  // namespace game

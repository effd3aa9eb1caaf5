// The two bosses on the world-0 scene: the visiting boss's lock-on, hold, charge and leave;
// the boss-world boss's hunt, its lives through real "Projectile2" contacts and its victory.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/core/s_player_prefs.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position_boss.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/hazards/pool_when_hit_object_with_tag.h"
#include "game/hazards/pool_when_hit_object_with_tag_boss.h"
#include "game/hazards/shoot_player_spike.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/hazards/enemy_rig.h"
#include "tests/game/hazards/hit_rig.h"

namespace game {
namespace bosses_test {
namespace {

using engine::SceneObject;
using engine::Vec3;
using testing::HitRig;

// The tests step both bosses frame by frame on the scene that HitRig starts and read their public
// state: chk for the lock-on or charge, tm for its time, lives for the hits left. VisitorRig sets
// its boss just out of reach of the player, while BossRig builds a boss held still with a body to
// shoot at. Hits arrive as real contacts, so a shot needs frames to touch and to go. thePlayer
// searches by tag on each call and dereferences the result, so it must not be called once the
// player is destroyed.
SceneObject& thePlayer() {
    return *engine::findObjectWithTag("Player");
}

// The visiting boss as world 0 has it, brought in by the spikes' reach above the player.
struct VisitorRig : testing::WorldEnemies {
    SceneObject* boss = nullptr;
    MoveToPlayerPositionBoss* moves = nullptr;
    PoolWhenHitObjectWithTag* hits = nullptr;
    VisitorRig() {
        stage.runFor(0.3);  // past the first hit's immunity, which counts from game time 0
        boss = &bring("Boss", thePlayer().placement().position() + Vec3(0, 4.2f, 0));
        moves = boss->findComponent<MoveToPlayerPositionBoss>().get();
        hits = boss->findComponent<PoolWhenHitObjectWithTag>().get();
    }
    Vec3 at() const { return boss->placement().position(); }
};

TEST(MoveToPlayerPositionBoss, LocksOnWithinReachHoldsThenChargesAlongTheLastChaseAndLeaves) {
    VisitorRig rig;
    const Vec3 player = thePlayer().placement().position();
    while (!rig.moves->chk) rig.stage.frame();
    const double locked = rig.moves->tm;  // the last chasing frame
    const Vec3 lockedAt = rig.at();
    EXPECT_LE((player - lockedAt).length(), 3.7f);
    const Vec3 dir = rig.moves->aa2;
    // The player steps aside: the charge keeps the old direction.
    thePlayer().placement().setPosition(player + Vec3(2, 0, 0));
    while (engine::clock().time() < locked + 0.26) rig.stage.frame();
    EXPECT_EQ(rig.at(), lockedAt);  // holds still
    rig.stage.runFor(0.2);
    const Vec3 moved = rig.at() - lockedAt;
    ASSERT_GT(moved.length(), 0.1f);
    EXPECT_NEAR(moved.x * dir.y - moved.y * dir.x, 0, 1e-3f);  // along the chase line
    EXPECT_GT(moved.x * dir.x + moved.y * dir.y, 0);
    // Triple speed: 3 × its 2 units a second over the frames since the hold ended.
    EXPECT_NEAR(moved.length(),
                3 * rig.moves->moveUnitsPerSecond * (engine::clock().time() - locked - 0.3), 0.15);
    while (engine::clock().time() < locked + 4.9) rig.stage.frame();
    EXPECT_TRUE(rig.boss->activeSelf());
    rig.stage.runFor(0.2);
    EXPECT_TRUE(testing::WorldEnemies::pooled(*rig.boss));  // about 5 s after locking on
    EXPECT_EQ(rig.score().GetLives(), 3);                   // the charge missed

    // Brought back by the spawner: it chases again.
    SceneObject& again = rig.bring("Boss", {0, rig.h + 0.6f, 0});
    ASSERT_EQ(&again, rig.boss);
    EXPECT_FALSE(rig.moves->chk);
    EXPECT_EQ(rig.moves->tm, 0);
}

TEST(MoveToPlayerPositionBoss, ABossHurtOnItsVisitComesBackWithAllItsLives) {
    VisitorRig rig;
    ASSERT_EQ(rig.hits->lives, 5);
    // Two spikes of no shooter's meet it on its way in, 0.3 s apart.
    for (int i = 0; i < 2; ++i) {
        SceneObject& spike = rig.bring("Spike", rig.at());
        rig.stage.frames(2);
        spike.findComponent<ShootPlayerSpike>()->Die();
        rig.stage.runFor(0.3);
    }
    EXPECT_EQ(rig.hits->lives, 3);
    EXPECT_TRUE(rig.boss->activeSelf());
    thePlayer().placement().setPosition(thePlayer().placement().position() + Vec3(2, 0, 0));
    for (int i = 0; i < 7 * 60 && rig.boss->activeSelf(); ++i) rig.stage.frame();
    ASSERT_TRUE(testing::WorldEnemies::pooled(*rig.boss));  // it left on its own
    SceneObject& again = rig.bring("Boss", {0, rig.h + 0.6f, 0});
    ASSERT_EQ(&again, rig.boss);
    EXPECT_EQ(rig.hits->lives, 5);
}

TEST(Bosses, StandStillWithoutFailingOnceThePlayerIsDestroyed) {
    VisitorRig rig;
    SceneObject& second = rig.stage.createObject("Boss2");
    second.placement().setPosition({-3, 5, 0});
    second.addComponent<MoveToPlayerPositionBoss1_2>();
    rig.stage.frame();
    rig.stage.engine().destroy(thePlayer());
    // One frame lets the destruction take hold before the resting places are read and the log is
    // cleared.
    rig.stage.frame();
    const Vec3 a = rig.at(), b = second.placement().position();
    rig.stage.log().clear();
    rig.stage.runFor(1);
    EXPECT_EQ(rig.at(), a);
    EXPECT_EQ(second.placement().position(), b);
    EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0);
}

// The boss-world boss with its body, four markers and a resting figure.
struct BossRig : HitRig {
    SceneObject* boss = nullptr;
    MoveToPlayerPositionBoss1_2* moves = nullptr;
    PoolWhenHitObjectWithTagBoss* body = nullptr;
    SceneObject* markers[4] = {};
    SceneObject* figure = nullptr;
    MoveFromRunner* run = nullptr;
    // `offset` from the player, or with `fromPlayer` false a place in the world.
    explicit BossRig(Vec3 offset = {3, 4, 0}, bool fromPlayer = false) {
        const Vec3 at = fromPlayer ? thePlayer().placement().position() + offset : offset;
        figure = &stage.createObject("Figure");
        figure->setTag("CagedPlayerB");
        figure->placement().setPosition({-3, -4, 0});
        run = &figure->addComponent<MoveFromRunner>();
        // Stopped, because the boss follows a running figure instead of hunting the player.
        run->move = MoveFromRunner::kStopped;
        // With no speed the figure stays where a test puts it, even when it is set running.
        run->moveUnitsPerSecond = 0;
        boss = &stage.createObject("Boss");
        boss->placement().setPosition(at);
        moves = &boss->addComponent<MoveToPlayerPositionBoss1_2>();
        moves->moveUnitsPerSecond = 0;  // hit tests want it in place
        // The member named body hides the base class function of the same name, so the call has to
        // name HitRig.
        SceneObject& b = this->HitRig::body("Body", "Boss", at);
        // The body reaches its boss through this parent link; without it, hits cost no lives.
        b.setParent(boss);
        body = &b.addComponent<PoolWhenHitObjectWithTagBoss>();
        body->onHitEffect = effect();
        // Pointers to the four separate fields let the loop fill them by index, which keeps
        // markers[0] to markers[3] in the order lv1 to lv4.
        engine::Ref<SceneObject>* refs[4] = {&body->lv1, &body->lv2, &body->lv3, &body->lv4};
        for (int i = 0; i < 4; ++i) {
            markers[i] = &stage.createObject("Marker");
            *refs[i] = *markers[i];
        }
        // Makes the next victory the first one, which is the one that pays.
        AllGameController::instance()->Boss1defeated = 0;
    }
    std::vector<bool> shownMarkers() const {
        std::vector<bool> out;
        for (SceneObject* m : markers) out.push_back(m->activeSelf());
        return out;
    }
    // A "Projectile2" that touches the body for one physics step or so, then goes.
    void shoot() {
        // Placed right on the boss, where the body also lies, so they overlap from the start.
        SceneObject& shot = HitRig::body("Shot", "Projectile2", boss->placement().position());
        stage.frames(2);
        stage.engine().destroy(shot);
        stage.frame();
    }
};

TEST(PoolWhenHitObjectWithTagBoss, HitsCountAtMostOncePerHalfSecond) {
    struct Case {
        double apart;
        int livesLost;
    };
    for (Case c : {Case{0.3, 1}, Case{0.6, 2}}) {
        BossRig rig;
        rig.shoot();
        // shoot itself takes three frames, two before the shot is destroyed and one after. Taking
        // them off makes the two shots begin c.apart seconds apart.
        rig.stage.runFor(c.apart - 3 * engine::testing::Stage::Options{}.frameStep);
        rig.shoot();
        EXPECT_EQ(rig.moves->lives, 4 - c.livesLost) << c.apart;
        // A hit that comes too soon shows no spark either: effect, life and marker go together.
        EXPECT_EQ(rig.shown("Spark"), c.livesLost) << c.apart;
        // Markers go out from the last one back: the first counted hit hides lv4, the second lv3.
        std::vector<bool> expected{true, true, c.livesLost < 2, false};
        EXPECT_EQ(rig.shownMarkers(), expected) << c.apart;
    }
}

TEST(PoolWhenHitObjectWithTagBoss, TheFourthHitEndsTheRunAndPaysTheFirstVictoryOnly) {
    for (int victory : {1, 2}) {
        BossRig rig;
        // Stands for a victory won earlier, so this round must pay nothing.
        if (victory == 2) AllGameController::instance()->Boss1defeated = 1;
        // Read before the fight, as only the gain is checked and not the balance.
        const int coins = rig.score().currentCoins(), bronze = rig.score().bronze();
        for (int i = 0; i < 4; ++i) {
            rig.shoot();
            // Longer than the half second between counted hits, so all four shots cost a life.
            rig.stage.runFor(0.55);
        }
        EXPECT_EQ(rig.moves->lives, 0) << victory;
        EXPECT_EQ(rig.shownMarkers(), std::vector<bool>(4, false)) << victory;
        EXPECT_TRUE(rig.score().bossisdead) << victory;
        EXPECT_TRUE(GameStateController::instance()->isGameOver()) << victory;
        EXPECT_FALSE(rig.body->object().activeSelf()) << victory;
        // The value is a flag and no tally: it stays 1 after a second victory, here and in the
        // saved settings.
        EXPECT_EQ(AllGameController::instance()->Boss1defeated, 1);
        EXPECT_EQ(SPlayerPrefs::GetInt(PoolWhenHitObjectWithTagBoss::BOSS_DEAD_KEY, 0), 1);
        EXPECT_TRUE(HitRig::unlocked(GPGSIds::achievement_beat_first_boss));
        EXPECT_EQ(rig.score().currentCoins() - coins, victory == 1 ? 100 : 0) << victory;
        EXPECT_EQ(rig.score().bronze() - bronze, victory == 1 ? 1 : 0) << victory;
    }
}

TEST(PoolWhenHitObjectWithTagBoss, ABodyWithoutABossOrEffectStillTakesItsHitsQuietly) {
    BossRig rig;
    // Cut off from its parent, the body has no boss to take a life from, so lives and markers must
    // stay as they were.
    rig.body->object().setParent(nullptr);
    rig.body->onHitEffect = {};
    rig.shoot();
    EXPECT_EQ(rig.moves->lives, 4);
    EXPECT_EQ(rig.shownMarkers(), std::vector<bool>(4, true));
    EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0);
}

// The boss world's own boss, on its scene, with the caged figure at rest.
TEST(MoveToPlayerPositionBoss1_2,
     TheBossWorldsBossHoldsChargesAtTripleSpeedAndStartsOverAfterASecond) {
    testing::WorldEnemies rig(testing::kBossWorld);
    MoveToPlayerPositionBoss1_2* boss = nullptr;
    rig.stage.engine().forEach<MoveToPlayerPositionBoss1_2>(
        [&](MoveToPlayerPositionBoss1_2& b) { boss = &b; });
    ASSERT_TRUE(boss);
    auto at = [&] { return boss->placement().position(); };
    const float speed = boss->moveUnitsPerSecond;
    for (int i = 0; i < 10 * 60 && !boss->chk; ++i) rig.stage.frame();
    ASSERT_TRUE(boss->chk);
    const double locked = boss->tm;  // its last chasing frame
    const Vec3 lockedAt = at(), dir = boss->aa2;
    EXPECT_LE((rig.playerAt() - lockedAt).length(), 3.7f);
    // The player steps aside: the charge keeps the old line, and the charge misses.
    rig.player().placement().setPosition(rig.playerAt() + Vec3(2.5f, 0, 0));
    while (engine::clock().time() < locked + 0.28) rig.stage.frame();
    EXPECT_EQ(at(), lockedAt);  // holds still
    while (engine::clock().time() < locked + 1.0) rig.stage.frame();
    const Vec3 moved = at() - lockedAt;
    EXPECT_NEAR(moved.x * dir.y - moved.y * dir.x, 0, 1e-3f);  // along the chase line
    EXPECT_GT(moved.x * dir.x + moved.y * dir.y, 0);
    EXPECT_NEAR(moved.length(), 3 * speed * (engine::clock().time() - locked - 0.3), 0.1);
    EXPECT_TRUE(boss->chk);
    // The player far off now: once the charge is over the boss chases again at its own speed.
    rig.player().placement().setPosition({2.5f, 3, 0});
    while (boss->chk && engine::clock().time() < locked + 2) rig.stage.frame();
    EXPECT_NEAR(engine::clock().time() - locked, 1.1, rig.stage.clock().step() + 1e-6);
    const Vec3 before = at();
    rig.stage.frame();
    EXPECT_FALSE(boss->chk);
    const Vec3 step = at() - before, towards = rig.playerAt() - before;
    EXPECT_NEAR(step.length(), speed * rig.stage.clock().step(), 1e-4f);
    EXPECT_GT(step.x * towards.x + step.y * towards.y, 0);
    EXPECT_EQ(rig.score().GetLives(), 3);
}

TEST(MoveToPlayerPositionBoss1_2, ChargesInLoopsButOnItsLastLifeOnlyChases) {
    for (int lives : {4, 1}) {
        BossRig rig({0, 4.5f, 0}, true);
        // The rig holds the boss still for the hit tests; here it has to move.
        rig.moves->moveUnitsPerSecond = 5;
        rig.moves->lives = lives;
        bool charged = false;
        for (int i = 0; i < 180; ++i) {
            rig.stage.frame();
            // chk is gathered over all 180 frames, because it can be off again between charges and
            // a single look at the end could miss them.
            charged = charged || rig.moves->chk;
        }
        EXPECT_EQ(charged, lives > 1) << lives;
        if (lives == 1) {
            // Only chasing: it ends on the player.
            EXPECT_LT(
                (thePlayer().placement().position() - rig.boss->placement().position()).length(),
                0.01f);
        }
    }
}

TEST(MoveToPlayerPositionBoss1_2, FollowsTheRunningFigureNotThePlayer) {
    BossRig rig;
    rig.moves->moveUnitsPerSecond = 5;
    rig.figure->placement().setPosition({-2, 6, 0});
    rig.run->move = 1;  // running (standing still here: its speed is 0)
    rig.stage.runFor(3);
    // From (3, 4) the way is about 5.4 units, which takes 1.1 s at 5 units a second, so 3 s are
    // ample.
    EXPECT_LT((rig.boss->placement().position() - Vec3(-2, 6, 0)).length(), 0.01f);
    // It has all four lives and could charge at the player, but a running figure is only followed.
    EXPECT_FALSE(rig.moves->chk);
}

}  // namespace
}  // namespace bosses_test
}  // namespace game

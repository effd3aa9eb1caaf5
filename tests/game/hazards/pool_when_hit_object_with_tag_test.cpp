// Hits on enemies through real trigger contacts on the world-0 scene: lives, immunity, the
// kill achievements, the tokens and cages that react to enemies and the key, and the sturdy
// variant whose immunity follows the game speed.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "game/core/extensions.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/pool_when_hit_object_with_tag.h"
#include "game/hazards/pool_when_hit_object_with_tag_red.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/hazards/enemy_rig.h"
#include "tests/game/hazards/hit_rig.h"

namespace game {
namespace pool_when_hit_object_with_tag_test {
namespace {

using engine::SceneObject;
using testing::HitRig;

struct EnemyRig : HitRig {
    SceneObject* enemy = nullptr;
    PoolWhenHitObjectWithTag* hits = nullptr;
    explicit EnemyRig(int lives, int act = 0) {
        enemy = &body("Enemy", "EnemiesTag");
        // Set up while off, as a spawner sets up what it takes from the pool.
        enemy->setActive(false);
        hits = &enemy->addComponent<PoolWhenHitObjectWithTag>();
        hits->objectToPool = *enemy;
        hits->onHitEffect = effect();
        hits->lives = lives;
        hits->act = act;
        enemy->setActive(true);
    }
    bool alive() const { return enemy->activeSelf(); }
};

TEST(PoolWhenHitObjectWithTag, TheShieldKillsAOneLifeEnemyAtOnceForItsAchievement) {
    EnemyRig rig(1);
    rig.body("Shield", "wPl");
    rig.stage.runFor(0.05);
    EXPECT_FALSE(rig.alive());
    EXPECT_EQ(rig.enemy->parent(), &ObjectPool::instance()->object());  // pooled, not destroyed
    EXPECT_EQ(rig.hits->lives, 1);  // given back with the lives it was handed out with
    EXPECT_EQ(rig.shown("Spark"), 1);
    EXPECT_TRUE(HitRig::unlocked(GPGSIds::achievement_destroy_enemy_with_shield));
    EXPECT_FALSE(HitRig::unlocked(GPGSIds::achievement_beat_enemy_in_slowmo));
}

TEST(PoolWhenHitObjectWithTag, ALastingTouchCountsAgainOnlyAfterTheImmunity) {
    EnemyRig rig(2);
    rig.body("Shield", "wPl");
    rig.stage.runFor(0.05);
    ASSERT_EQ(rig.hits->lives, 1);  // the first touch only costs a life
    // tm holds the time of the last counted hit, and the immunity is measured from it.
    const double first = rig.hits->tm;
    EXPECT_GT(first, 0);
    EXPECT_TRUE(rig.alive());
    EXPECT_EQ(rig.shown("Spark"), 1);
    // Achievements belong to the kill; a hit that leaves a life unlocks none.
    EXPECT_EQ(HitRig::unlockedCount(), 0);
    while (engine::clock().time() < first + 0.26) rig.stage.frame();
    EXPECT_EQ(rig.hits->lives, 1);  // still immune, though touched every step
    EXPECT_TRUE(rig.alive());
    // The shield never left, so no new contact begins here. The hit has to come from the lasting
    // touch, once the immunity runs out between the check above and the end of this run.
    rig.stage.runFor(0.06);
    EXPECT_FALSE(rig.alive());
    EXPECT_GT(rig.hits->tm, first + PoolWhenHitObjectWithTag::kImmunity);
    EXPECT_TRUE(HitRig::unlocked(GPGSIds::achievement_destroy_enemy_with_shield));
}

// The ids are held by pointer so that a null extra can mean an enemy of no special kind, as with
// entip 0.
struct KillCase {
    const char* tag;
    int entip;
    const std::string* expected;
    const std::string* extra;  // the kind of enemy, when it has one
};

TEST(PoolWhenHitObjectWithTag, TheKillAchievementFollowsTheHitterAndTheKindOfEnemy) {
    for (const KillCase& c :
         {KillCase{"Projectile", 0, &GPGSIds::achievement_beat_enemy_with_projectile, nullptr},
          KillCase{"Bullet", 1, &GPGSIds::achievement_shoot_them_selfs,
                   &GPGSIds::achievement_beat_shooter_enemy},
          KillCase{"wPl", 2, &GPGSIds::achievement_destroy_enemy_with_shield,
                   &GPGSIds::achievement_beat_cager_enemy}}) {
        EnemyRig rig(1);
        rig.hits->entip = c.entip;
        rig.body("Hitter", c.tag);
        rig.stage.runFor(0.05);
        EXPECT_FALSE(rig.alive()) << c.tag;
        EXPECT_TRUE(HitRig::unlocked(*c.expected)) << c.tag;
        // The count rules out achievements for other hitters or kinds: two for a shooter or cager
        // enemy, one otherwise.
        EXPECT_EQ(HitRig::unlockedCount(), c.extra ? 2 : 1) << c.tag;
        if (c.extra) {
            EXPECT_TRUE(HitRig::unlocked(*c.extra)) << c.tag;
        }
    }
}

TEST(PoolWhenHitObjectWithTag, AKillInSlowMotionAlsoCountsForTheSlowMotionAchievement) {
    EnemyRig rig(1);
    // Time is slowed before the hitter appears, so the kill itself falls in slow motion. The bonus
    // comes on top of the hitter's own achievement and does not replace it.
    rig.score().FreezeTime();
    rig.body("Ring", "Projectile");
    rig.stage.runFor(0.05);
    EXPECT_FALSE(rig.alive());
    EXPECT_TRUE(HitRig::unlocked(GPGSIds::achievement_beat_enemy_with_projectile));
    EXPECT_TRUE(HitRig::unlocked(GPGSIds::achievement_beat_enemy_in_slowmo));
}

TEST(PoolWhenHitObjectWithTag, AnUnknownTagOrAMissingEffectTemplateChangesNothingElse) {
    EnemyRig rig(2);
    // Obstacle is not among the tags that hurt this enemy, although the sturdy variant further
    // down does count it.
    rig.body("Wall", "Obstacle");
    rig.stage.runFor(0.1);
    EXPECT_EQ(rig.hits->lives, 2);
    // A template the pool has no item for: the hit counts, shown by nothing.
    rig.hits->onHitEffect =
        rig.stage.engine().templates().add(nlohmann::json{{"name", "Gone"}}, "Gone");
    // The enemy still has both lives here, so this hit leaves it alive with one and the missing
    // effect is tested apart from a kill.
    rig.body("Ring", "Projectile");
    rig.stage.runFor(0.05);
    EXPECT_EQ(rig.hits->lives, 1);
    EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0);
}

TEST(PoolWhenHitObjectWithTag, ASpeedUpTokenRunIntoByAnEnemySpeedsUpTimeOnceAndGoes) {
    // The roles are turned round: the rig's own object is the token, and the separate Runner body
    // is the enemy that touches it.
    EnemyRig rig(1, PoolWhenHitObjectWithTag::kSpeedUpToken);
    SceneObject& runner = rig.body("Runner", "EnemiesTag");
    rig.stage.runFor(0.05);
    EXPECT_FALSE(rig.alive());
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 1.5f);
    EXPECT_TRUE(HitRig::unlocked(GPGSIds::achievement_speed_up_time));
    EXPECT_EQ(rig.hits->lives, 1);  // not a hit
    EXPECT_TRUE(runner.activeSelf());
    // Pooled at once: no second speed-up restarts the five seconds.
    rig.stage.runFor(5.2);
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 1);
}

TEST(PoolWhenHitObjectWithTag, AnObjectThatEnemiesRemoveGoesAtTheirTouchOnly) {
    // Three lives are given so that an unchanged 3 afterwards proves the removal bypasses the
    // counting of hits.
    EnemyRig rig(3, PoolWhenHitObjectWithTag::kRemovedByEnemies);
    rig.body("Key", "OpenKeyBoss");
    rig.stage.runFor(0.1);
    EXPECT_TRUE(rig.alive());
    rig.body("Runner", "EnemiesTag");
    rig.stage.runFor(0.05);
    EXPECT_FALSE(rig.alive());
    EXPECT_EQ(rig.hits->lives, 3);
    // Sets this act apart from the speed-up token, which goes at the same touch but changes the
    // game speed.
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 1);
}

// A cage on a runner, the key over it, and the figure at rest elsewhere.
struct CageRig : EnemyRig {
    Boss1Controller* controller = nullptr;
    MoveFromRunner* carrier = nullptr;
    SceneObject* figure = nullptr;
    explicit CageRig(bool withEnemy = true, bool withFigure = true)
        : EnemyRig(1, PoolWhenHitObjectWithTag::kCageOpenedByKey) {
        controller = &score().object().addComponent<Boss1Controller>();
        // The key counts as carried, which is what the cage needs in order to open; opening sets
        // it back to 0.
        controller->iskey = 1;
        SceneObject& root = stage.createObject("CageRoot");
        root.placement().setPosition({2, 3, 0});
        carrier = &root.addComponent<MoveFromRunner>();
        // Speed 0 holds the root at (2, 3), so the place where the figure must appear is known
        // exactly.
        carrier->moveUnitsPerSecond = 0;
        // Any stage other than 0 would do: opening restarts the course at 0, and the change has to
        // be visible.
        carrier->move = 2;
        enemy->setParent(&root);
        // The object to pool is the root and not the cage body, unlike in the plain enemy rig.
        hits->objectToPool = root;
        if (withEnemy) hits->enemyObj = stage.engine().templates().find("Shooter");
        if (withFigure) {
            figure = &stage.createObject("Figure");
            figure->setTag("CagedPlayerB");
            figure->placement().setPosition({-3, -4, 0});
            // At rest at first, so that a move of 0 afterwards shows that the opening set the
            // figure going. Its speed of 0 keeps it exactly where it is put, even though its
            // course has begun.
            figure->addComponent<MoveFromRunner>().move = MoveFromRunner::kStopped;
            figure->findComponent<MoveFromRunner>()->moveUnitsPerSecond = 0;
        }
    }
};

TEST(PoolWhenHitObjectWithTag, TheKeyOpensACageOnceAndFreesTheFigureWhereTheCageWas) {
    CageRig rig;
    rig.body("Key", "OpenKeyBoss");
    rig.stage.runFor(0.05);
    EXPECT_EQ(rig.controller->iskey, 0);
    EXPECT_EQ(rig.carrier->move, 0);
    // Remembers that the cage has been opened; the second half of the test relies on it to block
    // another opening.
    EXPECT_TRUE(rig.hits->isspawnedbossshooter);
    EXPECT_FALSE(rig.alive());
    EXPECT_EQ(rig.figure->placement().position(), engine::Vec3(2, 3, 0));
    EXPECT_EQ(rig.figure->findComponent<MoveFromRunner>()->move, 0);
    ASSERT_EQ(rig.shown("Shooter"), 1);
    auto shooter = rig.stage.engine().findObjectWithTag("Shooter");
    // The shooter must enter from outside the camera's view. Being past one edge is enough, so the
    // four comparisons are joined with or.
    Bounds view = Extensions::OrthographicBounds(*engine::Camera::main());
    engine::Vec3 at = shooter->placement().position();
    EXPECT_TRUE(at.x < view.min().x || at.x > view.max().x || at.y < view.min().y ||
                at.y > view.max().y)
        << at.x << "," << at.y;

    // The cage back in play with the key carried again: a second touch does nothing.
    rig.enemy->setActive(true);
    // The key and the carrier are put back to their values from before the opening, so a second
    // opening would show in both.
    rig.controller->iskey = 1;
    rig.carrier->move = 2;
    rig.stage.runFor(0.1);
    EXPECT_EQ(rig.controller->iskey, 1);
    EXPECT_EQ(rig.carrier->move, 2);
    EXPECT_EQ(rig.shown("Shooter"), 1);
    EXPECT_TRUE(rig.alive());
}

TEST(PoolWhenHitObjectWithTag, ACageWithoutItsEnemyOrFigureStillOpensWithoutFailing) {
    for (bool withEnemy : {false, true}) {
        // Each pass leaves out one part: first the enemy with the figure present, then the figure
        // with the enemy present.
        CageRig rig(withEnemy, !withEnemy);
        rig.body("Key", "OpenKeyBoss");
        rig.stage.runFor(0.05);
        EXPECT_EQ(rig.controller->iskey, 0) << withEnemy;
        EXPECT_TRUE(rig.hits->isspawnedbossshooter) << withEnemy;
        EXPECT_FALSE(rig.alive()) << withEnemy;
        EXPECT_EQ(rig.shown("Shooter"), withEnemy ? 1 : 0);
        EXPECT_EQ(rig.stage.log().count(engine::LogLevel::Error), 0) << withEnemy;
    }
}

// Sets no lives, unlike the plain enemy rig, so the tests run on the component's own starting
// value of 8.
struct RedRig : HitRig {
    SceneObject* enemy = nullptr;
    PoolWhenHitObjectWithTagRed* hits = nullptr;
    RedRig() {
        enemy = &body("Enemy", "EnemiesTag");
        hits = &enemy->addComponent<PoolWhenHitObjectWithTagRed>();
        hits->objectToPool = *enemy;
        hits->onHitEffect = effect();
    }
};

// The real red runner on its course, with a real spike held on it: each step of the lasting
// contact is a hit, counted at most once per 0.3 s.
TEST(PoolWhenHitObjectWithTagRed, ARunnerSurvivesSevenHitsDiesOnTheEighthAndComesBackWithEight) {
    testing::WorldEnemies rig;
    const engine::Vec3 start{-2, -4.5f, 0};  // its first leg runs up the left of the view
    SceneObject& runner = rig.bring("RedRunner", start);
    auto& hits = *runner.findComponent<PoolWhenHitObjectWithTagRed>();
    ASSERT_EQ(hits.lives, 8);
    SceneObject& spike = rig.bring("Spike", start);
    std::vector<int> seen{8};
    std::vector<double> at;
    for (int i = 0; i < 4 * 60 && runner.activeSelf(); ++i) {
        spike.placement().setPosition(runner.placement().position());
        rig.stage.frame();
        if (runner.activeSelf() && hits.lives != seen.back()) {
            seen.push_back(hits.lives);
            at.push_back(hits.tm);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_GT(at[i] - at[i - 1], PoolWhenHitObjectWithTagRed::kImmunity);
    EXPECT_TRUE(testing::WorldEnemies::pooled(runner));    // the eighth hit
    EXPECT_EQ(testing::WorldEnemies::unlockedCount(), 0);  // no achievements for this one

    // The next runner pair takes this copy again: as sturdy as a new one.
    SceneObject& again = rig.bring("RedRunner", start);
    ASSERT_EQ(&again, &runner);
    EXPECT_EQ(hits.lives, 8);
    for (int i = 0; i < 6; ++i) {
        spike.placement().setPosition(runner.placement().position());
        rig.stage.frame();
    }
    EXPECT_EQ(hits.lives, 7);
    EXPECT_TRUE(runner.activeSelf());
}

TEST(PoolWhenHitObjectWithTagRed, TheImmunityStretchesInSlowMotionAndShrinksWhenSpedUp) {
    struct Case {
        float multiplier;
        double window;  // immunity in game time
    };
    // Both windows are 0.3 s divided by the multiplier: 0.3 / 0.3 = 1.0 in slow motion and 0.3 /
    // 1.5 = 0.2 when sped up.
    for (Case c : {Case{0.3f, 1.0}, Case{1.5f, 0.2}}) {
        RedRig rig;
        if (c.multiplier < 1)
            rig.score().FreezeTime();
        else
            rig.score().SpeedUpTime();
        // The expected windows hold only for these multipliers, so the case stops here if the
        // score applied another one.
        ASSERT_FLOAT_EQ(rig.score().timeMultiplier, c.multiplier);
        rig.body("Ring", "Projectile");
        rig.stage.runFor(0.05);
        ASSERT_EQ(rig.hits->lives, 7);
        const double first = rig.hits->tm;
        while (engine::clock().time() < first + c.window - 0.03) rig.stage.frame();
        EXPECT_EQ(rig.hits->lives, 7) << c.multiplier;
        // The check before this comes just short of the window's end and this run carries the
        // clock past it, so an immunity that ignored the multiplier would fail on one side or the
        // other.
        rig.stage.runFor(0.06);
        EXPECT_EQ(rig.hits->lives, 6) << c.multiplier;
        EXPECT_NEAR(rig.hits->tm - first, c.window, 0.03) << c.multiplier;
    }
}

}  // namespace
}  // namespace pool_when_hit_object_with_tag_test
}  // namespace game

// The shield on the world-0 run, the cage key on the boss world's, the skin from the saved
// selection into the run, and how key and shield carry on once the character has died.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_manager.h"
#include "game/core/s_player_prefs.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/menu/ui_menu.h"
#include "game/player/pickups.h"
#include "game/player/player_key_interact.h"
#include "game/player/player_weap.h"
#include "tests/game/player/player_rig.h"

namespace game {
namespace shield_key_skin_test {
namespace {

using engine::LogLevel;
using engine::Vec3;
using testing::PlayerRig;

// The world-0 run with the shipped shield: raised by shield tokens the character touches.
struct ShieldRig : testing::CharacterRig {
    double now() { return stage.clock().time(); }
    void runUntil(double t) {
        while (now() < t) stage.frame();
    }
    // A second token, taken while a shield is already up.
    void anotherToken() {
        fromPool("ShieldToken", playerAt());
        stage.frames(2);
    }
};

TEST(PlayerWeap, AShieldProtectsForFifteenSecondsAndFollowsThePlayer) {
    ShieldRig rig;
    const double t = rig.now();
    rig.shieldUp();
    rig.player->placement().setPosition({1, 1, 0});
    rig.runUntil(t + 14.9);
    EXPECT_TRUE(rig.score().isShield);
    EXPECT_EQ(rig.score().shieldHP, 5);
    auto shield = rig.stage.engine().findObjectWithTag("wPl");
    ASSERT_TRUE(shield);
    EXPECT_EQ(shield->placement().position(), Vec3(1, 1, 0));
    rig.runUntil(t + 15.1);
    EXPECT_FALSE(rig.score().isShield);
    EXPECT_FALSE(shield->activeSelf());  // back in the pool
}

TEST(PlayerWeap, FiveHitsEndTheShieldEarly) {
    ShieldRig rig;
    rig.shieldUp();
    for (int i = 0; i < 5; ++i) {
        rig.stage.runFor(0.4);
        rig.health->ApplyDamage();
    }
    rig.stage.frame();
    EXPECT_FALSE(rig.score().isShield);
    EXPECT_FALSE(rig.stage.engine().findObjectWithTag("wPl"));
    EXPECT_EQ(rig.score().GetLives(), 3);
}

TEST(PlayerWeap, ASecondTokenKeepsItUpUntilItsOwnEndAndRestoresTheStrength) {
    ShieldRig rig;
    const double t = rig.now();
    rig.shieldUp();
    rig.runUntil(t + 10);
    rig.score().shieldHP = 2;
    rig.anotherToken();
    EXPECT_EQ(rig.score().shieldHP, 5);
    rig.runUntil(t + 15.2);  // the first has ended; the second holds the flag up
    EXPECT_TRUE(rig.score().isShield);
    rig.runUntil(t + 24.8);
    EXPECT_TRUE(rig.score().isShield);
    rig.runUntil(t + 25.2);
    EXPECT_FALSE(rig.score().isShield);
}

// The boss world as shipped, its spawners left out and its boss held still: the real key,
// caged figure, cages and the whole character, whose "ppl" child is what the key answers.
struct BossWorld {
    engine::testing::Stage stage{testing::physicsFrames()};
    BossWorld() {
        testing::startQuietGameIn(stage, 3);
        named("Boss1").findComponent<MoveToPlayerPositionBoss1_2>()->moveUnitsPerSecond = 0;
        stage.runFor(0.6);
    }
    engine::SceneObject& named(const std::string& name) {
        for (auto& o : stage.engine().allObjects())
            if (o->name() == name) return *o;
        throw std::logic_error(name);
    }
    engine::SceneObject& player() { return *stage.engine().findObjectWithTag("Player"); }
    engine::SceneObject& keyObject() { return *stage.engine().findObjectWithTag("OpenKeyBoss"); }
    PlayerKeyInteract& key() { return *keyObject().findComponent<PlayerKeyInteract>(); }
    MoveFromRunner& figure() {
        return *stage.engine().findObjectWithTag("CagedPlayerB")->findComponent<MoveFromRunner>();
    }
    Boss1Controller& boss() { return *Boss1Controller::find(); }
    bool keyShown() { return keyObject().findComponent<engine::SpriteRenderer>()->enabled(); }
    Vec3 keyAt() { return keyObject().placement().position(); }
    void take() {
        player().placement().setPosition(keyAt());
        stage.frames(2);
        ASSERT_TRUE(key().gotoplayer);
    }
};

TEST(PlayerKeyInteract, CannotBeTakenWhileTheFigureRunsOrAnotherKeyIsInUse) {
    BossWorld w;
    ASSERT_EQ(w.figure().move, MoveFromRunner::kStopped);
    w.figure().move = 0;  // running its course
    w.player().placement().setPosition(w.keyAt());
    w.stage.frames(3);
    EXPECT_FALSE(w.key().todie);
    EXPECT_TRUE(w.keyShown());  // it lies in view, and still the touch does not take it
    EXPECT_EQ(w.boss().iskey, 0);
    w.figure().move = MoveFromRunner::kStopped;
    w.boss().iskey = 1;
    w.stage.frames(3);
    EXPECT_FALSE(w.key().todie);
    w.boss().iskey = 0;
    w.stage.frame();
    EXPECT_TRUE(w.key().todie);
    EXPECT_TRUE(w.key().gotoplayer);
    EXPECT_EQ(w.boss().iskey, 1);
}

TEST(PlayerKeyInteract, FollowsAtItsOffsetNoFasterThanFifteenTimesTheGameSpeedIntoACage) {
    BossWorld w;
    w.take();
    w.player().placement().setPosition({0, -4.5f, 0});
    const Vec3 target{0.1f, -4.6f, 0};
    const float speed = 15 * Score::instance()->timeMultiplier;
    float before = (target - w.keyAt()).length();
    w.stage.frame();
    EXPECT_NEAR(before - (target - w.keyAt()).length(), speed * engine::kPhysicsStep, 1e-4f);
    Score::instance()->timeMultiplier *= 0.5f;
    before = (target - w.keyAt()).length();
    w.stage.frame();
    EXPECT_NEAR(before - (target - w.keyAt()).length(), 0.5f * speed * engine::kPhysicsStep, 1e-4f);
    w.stage.runFor(1);
    EXPECT_NEAR(w.keyAt().x, 0.1f, 1e-4f);
    EXPECT_NEAR(w.keyAt().y, -4.6f, 1e-4f);

    // Carried into the nearest cage, which it opens: it hides and lies somewhere new.
    engine::SceneObject& cage = w.named("Cage3");
    w.player().placement().setPosition(cage.placement().position() + Vec3(-0.1f, 0.1f, 0));
    w.stage.runFor(0.6);
    EXPECT_FALSE(cage.activeSelf());
    EXPECT_EQ(w.boss().iskey, 0);
    EXPECT_FALSE(w.key().todie);
    EXPECT_FALSE(w.key().gotoplayer);
    EXPECT_FALSE(w.keyShown());
    EXPECT_GT((w.keyAt() - cage.placement().position()).length(), 1e-3f);
}

// A key on the world-0 run, which has no boss flag and no caged figure: built by hand, with
// either of the two left out, for the case no shipped scene has.
struct KeyRig : PlayerRig {
    Boss1Controller* boss = nullptr;
    MoveFromRunner* figure = nullptr;
    PlayerKeyInteract* key = nullptr;
    engine::SceneObject* ppl = nullptr;
    explicit KeyRig(bool withBoss = true, bool withFigure = true) : PlayerRig(3) {
        if (withBoss) boss = &Score::instance()->object().addComponent<Boss1Controller>();
        if (withFigure) {
            figure = &stage.createWith<MoveFromRunner>("Caged");
            figure->object().setTag("CagedPlayerB");
            figure->moveUnitsPerSecond = 0;
            figure->move = 0;  // running
        }
        ppl = &stage.createObject("ppl");
        ppl->setTag("ppl");
        ppl->setParent(player, false);
        ppl->addComponent<engine::CircleCollider2D>().isTrigger = true;
        ppl->addComponent<Interact>();
        engine::SceneObject& k = stage.createObject("Key");
        k.setTag("OpenKeyBoss");
        k.addComponent<engine::SpriteRenderer>().sprite =
            engine::resources::loadSprite("Characters/skin1");
        k.addComponent<engine::CircleCollider2D>().isTrigger = true;
        key = &k.addComponent<PlayerKeyInteract>();
        k.placement().setPosition(player->placement().position());
        stage.frames(3);
    }
    Vec3 keyAt() { return key->placement().position(); }
};

TEST(PlayerKeyInteract, WithoutAFigureOrTheBossFlagTheKeyIsInertAndQuiet) {
    // Each pair leaves out one partner: first the boss controller, then the figure.
    for (auto [boss, figure] : {std::pair{false, true}, std::pair{true, false}}) {
        KeyRig rig(boss, figure);
        rig.stage.runFor(1);
        EXPECT_FALSE(rig.key->todie);
        EXPECT_EQ(rig.stage.log().count(LogLevel::Error), 0);
    }
}

TEST(PlayerDeath, TheKeyAndTheShieldCarryOnQuietlyOnceTheCharacterIsGone) {
    BossWorld w;
    w.take();
    auto token = ObjectPool::instance()->GetObjectForType("ShieldToken", false);
    ASSERT_TRUE(token);
    token->placement().setPosition(w.player().placement().position());
    token->setActive(true);
    w.stage.frames(2);
    ASSERT_TRUE(Score::instance()->isShield);
    w.player().findComponent<PlayerHealth>()->OnDead();
    w.stage.frame();
    EXPECT_FALSE(w.stage.engine().findObjectWithTag("Player"));
    const Vec3 at = w.keyAt();
    const auto shield = w.stage.engine().findObjectWithTag("wPl");
    ASSERT_TRUE(shield);
    const Vec3 shieldAt = shield->placement().position();
    w.stage.runFor(1);
    EXPECT_EQ(w.keyAt(), at);
    EXPECT_EQ(shield->placement().position(), shieldAt);
    EXPECT_EQ(w.stage.log().count(LogLevel::Error), 0);
}

// The skin as a player's saved selection gives it: from the store through the menu into the
// world-0 run, with the player's own skin component. A selection outside the catalogue (a
// damaged store) plays as skin 0 in every respect, and the store keeps what it holds.
TEST(SkinChanger, TheSavedSelectionDressesThePlayerAndOneOutsideTheCatalogueShowsSkinZero) {
    struct Case {
        int saved;
        const char* sprite;
        int lives;
        int markedInMenu;  // the skin the menu shows as selected
    };
    for (Case c : {Case{0, "Characters/skin0", 3, 0}, Case{3, "Characters/skin3", 5, 3},
                   Case{12, "Characters/skin0", 3, 0}, Case{-1, "Characters/skin0", 3, 0}}) {
        engine::testing::Stage keeper;  // owns the data folder both starts share
        engine::testing::Stage::Options options;
        options.dataFolder = keeper.tempFolder() / "progress";
        {
            engine::testing::Stage first(options);
            testing::startUp(first);
            SPlayerPrefs::SetInt("SKIN_3", 1);  // bought
            SPlayerPrefs::SetInt("SET_SELCHARACTER", c.saved);
            SPlayerPrefs::Save();
        }
        engine::testing::Stage stage(options);
        testing::startUp(stage);
        stage.frame();  // the menu, which sets the selected skin's lives
        auto menu = engine::findFirst<UiMenu>();
        ASSERT_TRUE(menu);
        menu->Characters();
        for (int i = 0; i < c.markedInMenu; ++i) menu->navigateSkins(0);
        EXPECT_TRUE(menu->SkinButtonSelected->activeSelf()) << c.saved;
        ASSERT_TRUE(stage.engine().scenes().loadNow(2));
        stage.frames(2);
        auto player = stage.engine().findObjectWithTag("Player");
        ASSERT_TRUE(player);
        EXPECT_EQ(player->findComponent<engine::SpriteRenderer>()->sprite.path(), c.sprite)
            << c.saved;
        EXPECT_EQ(Score::instance()->GetLives(), c.lives) << c.saved;
        EXPECT_EQ(stage.log().contains("Character skin: skin"), c.saved == 3) << c.saved;
        EXPECT_EQ(SPlayerPrefs::GetInt("SET_SELCHARACTER", 0), c.saved);
    }
}

TEST(ScorePanel, TheLifeIconsShowTheRealCountFromTheStart) {
    for (int lives : {1, 2, 3}) {
        PlayerRig rig(lives);  // the health's start sets the skin's lives
        Score& score = rig.score();
        // Stops here if the count itself is off, since the icon checks below are worked out from
        // `lives`: two lives give on, on, off.
        ASSERT_EQ(score.GetLives(), lives);
        EXPECT_TRUE(score.live1->activeSelf()) << lives;
        EXPECT_EQ(score.live2->activeSelf(), lives >= 2) << lives;
        EXPECT_EQ(score.live3->activeSelf(), lives >= 3) << lives;
    }
}

}  // namespace
}  // namespace shield_key_skin_test
}  // namespace game

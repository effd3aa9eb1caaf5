// The shield, the cage key and the skin on the world-0 run, and how they carry on once the
// character has died.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_manager.h"
#include "game/core/s_player_prefs.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/move_from_runner.h"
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

const std::string kShield =
    R"({"id": "self", "name": "Shield", "tag": "wPl", "components": [
        {"component": "PlayerWeap", "objectToPool": {"object": "self"}}]})";

struct ShieldRig : PlayerRig {
    IncrementCoinsInteractable* token = nullptr;
    ShieldRig() : PlayerRig(3, {kShield}) {
        token = &stage.createWith<IncrementCoinsInteractable>("ShieldToken");
        token->type = IncrementCoinsInteractable::kShield;
        token->shldPrefab = stage.engine().templates().find("Shield");
    }
    double now() { return stage.clock().time(); }
    void runUntil(double t) {
        while (now() < t) stage.frame();
    }
};

TEST(PlayerWeap, AShieldProtectsForFifteenSecondsAndFollowsThePlayer) {
    ShieldRig rig;
    const double t = rig.now();
    rig.token->Interact(*rig.player);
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
    rig.token->Interact(*rig.player);
    for (int i = 0; i < 5; ++i) {
        rig.stage.runFor(0.4);
        rig.health->ApplyDamage();
    }
    rig.stage.frame();
    EXPECT_FALSE(rig.score().isShield);
    EXPECT_EQ(rig.score().GetLives(), 3);
}

TEST(PlayerWeap, ASecondTokenKeepsItUpUntilItsOwnEndAndRestoresTheStrength) {
    ShieldRig rig;
    const double t = rig.now();
    rig.token->Interact(*rig.player);
    rig.runUntil(t + 10);
    rig.score().shieldHP = 2;
    rig.token->Interact(*rig.player);
    EXPECT_EQ(rig.score().shieldHP, 5);
    rig.runUntil(t + 15.2);  // the first has ended; the second holds the flag up
    EXPECT_TRUE(rig.score().isShield);
    rig.runUntil(t + 24.8);
    EXPECT_TRUE(rig.score().isShield);
    rig.runUntil(t + 25.2);
    EXPECT_FALSE(rig.score().isShield);
}

struct KeyRig : PlayerRig {
    Boss1Controller* boss = nullptr;
    MoveFromRunner* figure = nullptr;
    PlayerKeyInteract* key = nullptr;
    engine::SceneObject* ppl = nullptr;
    explicit KeyRig(bool withBoss = true, bool withFigure = true) : PlayerRig(3, {kShield}) {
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

TEST(PlayerKeyInteract, CannotBeTakenWhileTheFigureRunsOrAnotherKeyIsInUse) {
    KeyRig rig;
    EXPECT_FALSE(rig.key->todie);
    EXPECT_FALSE(rig.key->findComponent<engine::SpriteRenderer>()->enabled() && rig.key->todie);
    rig.figure->move = MoveFromRunner::kStopped;
    rig.boss->iskey = 1;
    rig.stage.frames(3);
    EXPECT_FALSE(rig.key->todie);
    rig.boss->iskey = 0;
    rig.stage.frame();
    EXPECT_TRUE(rig.key->todie);
    EXPECT_TRUE(rig.key->gotoplayer);
    EXPECT_EQ(rig.boss->iskey, 1);
}

TEST(PlayerKeyInteract, FollowsAtItsOffsetNoFasterThanFifteenTimesTheGameSpeed) {
    KeyRig rig;
    rig.figure->move = MoveFromRunner::kStopped;
    rig.stage.frame();
    ASSERT_TRUE(rig.key->gotoplayer);
    rig.player->placement().setPosition({0, 3, 0});
    const Vec3 target{0.1f, 2.9f, 0};
    float before = (target - rig.keyAt()).length();
    rig.stage.frame();
    EXPECT_NEAR(before - (target - rig.keyAt()).length(), 15 * engine::kPhysicsStep, 1e-4f);
    Score::instance()->timeMultiplier = 0.5f;
    before = (target - rig.keyAt()).length();
    rig.stage.frame();
    EXPECT_NEAR(before - (target - rig.keyAt()).length(), 7.5f * engine::kPhysicsStep, 1e-4f);
    rig.stage.runFor(1);
    EXPECT_NEAR(rig.keyAt().x, 0.1f, 1e-4f);
    EXPECT_NEAR(rig.keyAt().y, 2.9f, 1e-4f);

    rig.boss->iskey = 0;  // a cage opened with it
    rig.stage.frame();
    EXPECT_FALSE(rig.key->todie);
    EXPECT_FALSE(rig.key->gotoplayer);
    EXPECT_GT((rig.keyAt() - target).length(), 1e-3f);  // moved to a new place
}

TEST(PlayerKeyInteract, WithoutAFigureOrTheBossFlagTheKeyIsInertAndQuiet) {
    for (auto [boss, figure] : {std::pair{false, true}, std::pair{true, false}}) {
        KeyRig rig(boss, figure);
        rig.stage.runFor(1);
        EXPECT_FALSE(rig.key->todie);
        EXPECT_EQ(rig.stage.log().count(LogLevel::Error), 0);
    }
}

TEST(PlayerDeath, TheKeyAndTheShieldCarryOnQuietlyOnceTheCharacterIsGone) {
    KeyRig rig;
    rig.figure->move = MoveFromRunner::kStopped;
    rig.stage.frame();
    ASSERT_TRUE(rig.key->gotoplayer);
    auto* token = &rig.stage.createWith<IncrementCoinsInteractable>("ShieldToken");
    token->type = IncrementCoinsInteractable::kShield;
    token->shldPrefab = rig.stage.engine().templates().find("Shield");
    token->Interact(*rig.player);
    ASSERT_TRUE(rig.score().isShield);
    rig.health->OnDead();
    rig.stage.frame();
    EXPECT_FALSE(rig.stage.engine().findObjectWithTag("Player"));
    const Vec3 at = rig.keyAt();
    rig.stage.runFor(1);
    EXPECT_EQ(rig.keyAt(), at);
    EXPECT_EQ(rig.stage.log().count(LogLevel::Error), 0);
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
        ASSERT_EQ(score.GetLives(), lives);
        EXPECT_TRUE(score.live1->activeSelf()) << lives;
        EXPECT_EQ(score.live2->activeSelf(), lives >= 2) << lives;
        EXPECT_EQ(score.live3->activeSelf(), lives >= 3) << lives;
    }
}

}  // namespace
}  // namespace shield_key_skin_test
}  // namespace game

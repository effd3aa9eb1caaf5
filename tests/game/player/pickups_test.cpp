// Pickups through real contacts on the world-0 run: the shipped pickups taken by the whole
// character, with and without its shield, what else may and may not remove them, their
// seeded ranges, the bronze achievements and the life limit. Hand-built pickups only where
// no shipped one has the case (no pooling behaviour, an unknown type).
#include <gtest/gtest.h>

#include "game/core/s_player_prefs.h"
#include "game/player/pickups.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/player/player_rig.h"

namespace game {
namespace pickups_test {
namespace {

using engine::Vec3;
using testing::CharacterRig;
using testing::PlayerRig;
using testing::touchable;

// Drops pickups from small JSON templates onto the player, steps the physics and compares the
// score, lives or saved totals before and after. The templates join an effect component with this
// fragment, which returns the object to the pool; it starts with a comma because it is appended to
// a component list, after the effect. Since the rig runs one physics step a frame, a number of
// frames is also a number of possible contacts.
const std::string kPooled = R"(, {"component": "PoolGameobjectInteractable",
    "objectToPool": {"object": "self"}})";

// With pooled set to false nothing removes the coin, so it goes on paying for as long as it
// touches the player.
std::string coinOfType(const std::string& name, int type, bool pooled = true) {
    return touchable(name, R"({"component": "IncrementCoinsInteractable", "type": )" +
                               std::to_string(type) + "}" + (pooled ? kPooled : ""));
}

// Every achievement a hit rule grants for a kill; none of them is earned on a pickup.
const std::vector<std::string> kKills = {
    GPGSIds::achievement_destroy_enemy_with_shield, GPGSIds::achievement_beat_enemy_with_projectile,
    GPGSIds::achievement_shoot_them_selfs, GPGSIds::achievement_beat_enemy_in_slowmo};

std::string killsGranted(CharacterRig& rig) {
    std::string out;
    for (const std::string& id : kKills)
        if (rig.achieved(id)) out += id + " ";
    return out;
}

TEST(Pickups, ACoinWithoutAPoolingBehaviourCountsEachPhysicsStep) {
    PlayerRig rig(3, {coinOfType("Lasting", 0, false)});
    engine::SceneObject& lasting = rig.spawnOnPlayer("Lasting");
    rig.stage.frames(4);
    EXPECT_EQ(rig.score().currentCoins(), 4);
    lasting.setActive(false);
    rig.stage.frames(2);
    EXPECT_EQ(rig.score().currentCoins(), 4);
}

// Each shipped pickup approached by the character with its shield up, as in play: the shield
// reaches it first, and still the character is what takes it, once.
TEST(Pickups, WithTheShieldUpTheCharacterTakesEveryPickupOnce) {
    for (const char* name : {"Coin", "Box", "Freeze", "ShieldToken", "Life", "Bronze"}) {
        CharacterRig rig;
        rig.shieldUp();
        rig.score().shieldHP = 2;  // so that a second token shows by restoring it
        const int coins = rig.score().currentCoins();
        engine::SceneObject& pickup = rig.fromPool(name, rig.playerAt() + Vec3(1.2f, 0.9f, 0));
        rig.walkInto(pickup);
        rig.stage.frames(3);
        EXPECT_FALSE(pickup.activeSelf()) << name;
        const int got = rig.score().currentCoins() - coins;
        const std::string pickupName = name;
        if (pickupName == "Coin") {
            EXPECT_EQ(got, 1);
        }
        if (pickupName == "Box") {
            EXPECT_GE(got, 5);
            EXPECT_LE(got, 11);
        }
        if (pickupName == "Bronze") {
            EXPECT_GE(got, 80);
        }
        if (pickupName == "Freeze") {
            EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 0.3f);
            EXPECT_TRUE(rig.achieved(GPGSIds::achievement_slowmo));
        }
        EXPECT_EQ(rig.score().shieldHP, pickupName == "ShieldToken" ? 5 : 2) << name;
        EXPECT_TRUE(rig.score().isShield) << name;
        EXPECT_EQ(rig.score().GetLives(), 3) << name;
        EXPECT_EQ(killsGranted(rig), "") << name;
    }
}

// The freeze token and the coin bag carry a hit rule for what enemies do to them. Projectiles,
// spikes and the shield are no enemies: they pass over a pickup and leave it where it lies.
TEST(Pickups, ProjectilesSpikesAndTheShieldLeaveAPickupAloneEnemiesStillRunIntoIt) {
    for (const char* name : {"Freeze", "Box"}) {
        for (const char* hitter : {"Projectile", "Spike", "Shield"}) {
            CharacterRig rig;
            // Out of the character's reach, inside the shield's.
            const Vec3 at = rig.playerAt() + Vec3(0.5f, 0, 0);
            engine::SceneObject& pickup = rig.fromPool(name, at);
            if (std::string(hitter) == "Shield") {
                rig.shieldUp();
                rig.stage.frames(30);
            } else {
                engine::SceneObject& shot = rig.fromPool(hitter, at);
                for (int i = 0; i < 60 && pickup.activeSelf(); ++i) {
                    shot.placement().setPosition(at);  // it would fly on
                    rig.stage.frame();
                }
            }
            EXPECT_TRUE(pickup.activeSelf()) << name << " by " << hitter;
            EXPECT_EQ(killsGranted(rig), "") << name << " by " << hitter;
            EXPECT_EQ(rig.score().currentCoins(), 0) << name << " by " << hitter;
        }
        // An enemy that runs into it crushes a coin bag, and a freeze token speeds time up.
        CharacterRig rig;
        const Vec3 at = rig.playerAt() + Vec3(1.5f, 2, 0);
        engine::SceneObject& pickup = rig.fromPool(name, at);
        engine::SceneObject& enemy = rig.fromPool("Enemy", at);
        for (int i = 0; i < 10 && pickup.activeSelf(); ++i) {
            enemy.placement().setPosition(at);
            rig.stage.frame();
        }
        EXPECT_FALSE(pickup.activeSelf()) << name;
        EXPECT_EQ(rig.score().currentCoins(), 0) << name;
        const bool freeze = std::string(name) == "Freeze";
        EXPECT_FLOAT_EQ(rig.score().timeMultiplier, freeze ? 1.5f : 1.0f) << name;
        EXPECT_EQ(rig.achieved(GPGSIds::achievement_speed_up_time), freeze) << name;
    }
}

struct RangeCase {
    const char* name;
    int level;
    int low, high;
};

TEST(Pickups, CoinBagsAndBronzeCoinsGiveMoreInWorldTwo) {
    for (RangeCase c : {RangeCase{"Box", 0, 5, 11}, RangeCase{"Box", 2, 15, 21},
                        RangeCase{"Bronze", 0, 80, 149}, RangeCase{"Bronze", 2, 130, 199}}) {
        CharacterRig rig;
        rig.score().levelNumber = c.level;
        int least = 1000, most = 0;
        for (int i = 0; i < 40; ++i) {
            int before = rig.score().currentCoins();
            engine::SceneObject& bag = rig.fromPool(c.name, rig.playerAt());
            rig.stage.frame();
            EXPECT_FALSE(bag.activeSelf());
            int got = rig.score().currentCoins() - before;
            least = std::min(least, got);
            most = std::max(most, got);
        }
        EXPECT_GE(least, c.low) << c.name << " in world " << c.level;
        EXPECT_LE(most, c.high) << c.name << " in world " << c.level;
        EXPECT_LT(least, most);  // drawn, not fixed
        EXPECT_EQ(rig.score().bronze(), std::string(c.name) == "Bronze" ? 40 : 0);
    }
}

TEST(Pickups, TheTenthBronzeCoinEverRequestsAllFourBronzeAchievementsInOrder) {
    CharacterRig rig;
    AllGameController::instance()->BronzeCollected = 9;
    rig.fromPool("Bronze", rig.playerAt());
    rig.stage.frames(2);
    EXPECT_EQ(AllGameController::instance()->BronzeCollected, 10);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE_COLLECTEDALL", 0), 10);
    EXPECT_EQ(rig.achievements(),
              (std::vector<std::string>{GPGSIds::achievement_collect_bronze_coin,
                                        GPGSIds::achievement_collect_2_bronze_coins,
                                        GPGSIds::achievement_collect_5_bronze_coins,
                                        GPGSIds::achievement_collect_10_bronze_coins}));
}

TEST(Pickups, ALifeAtFullLivesIsIgnoredExceptForCharacterNine) {
    for (int character : {0, 9}) {
        CharacterRig rig;
        AllGameController::instance()->selectedCharacter = character;
        engine::SceneObject& life = rig.fromPool("Life", rig.playerAt());
        rig.stage.frame();
        EXPECT_FALSE(life.activeSelf());
        EXPECT_EQ(rig.score().GetLives(), character == 9 ? 4 : 3) << character;
    }
}

TEST(Pickups, AnUnknownTypeDoesNothingAndThePickupStillVanishes) {
    PlayerRig rig(3, {coinOfType("Odd", 7)});
    // Type 7 matches no effect, but the pooling component works independently of the type and
    // still takes the object away.
    engine::SceneObject& odd = rig.spawnOnPlayer("Odd");
    rig.stage.frames(2);
    EXPECT_FALSE(odd.activeSelf());
    EXPECT_EQ(rig.score().currentCoins(), 0);
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 1);
    EXPECT_FALSE(rig.score().isShield);
}

}  // namespace
}  // namespace pickups_test
}  // namespace game

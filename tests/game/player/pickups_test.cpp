// Pickups through real contacts on the world-0 run: how often they count, their seeded
// ranges, the bronze achievements and the life limit.
#include <gtest/gtest.h>

#include "game/core/s_player_prefs.h"
#include "game/player/pickups.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/player/player_rig.h"

namespace game {
namespace pickups_test {
namespace {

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

TEST(Pickups, ACoinCountsEachPhysicsStepUntilItsPoolingBehaviourRemovesIt) {
    PlayerRig rig(3, {coinOfType("Lasting", 0, false), coinOfType("Coin", 0)});
    engine::SceneObject& lasting = rig.spawnOnPlayer("Lasting");
    rig.stage.frames(4);
    EXPECT_EQ(rig.score().currentCoins(), 4);
    // Switched off before the next coin is spawned, or it would go on adding one coin a step and
    // hide the result. The pooled coin then takes the total from 4 to 5 over four frames.
    lasting.setActive(false);
    engine::SceneObject& coin = rig.spawnOnPlayer("Coin");
    rig.stage.frames(4);
    EXPECT_EQ(rig.score().currentCoins(), 5);
    EXPECT_FALSE(coin.activeSelf());

    // The whole character: its "ppl" child touches the coin in the same step, and still the
    // coin is counted once, since the first forwarder gives it back.
    rig.pplChild->setActive(true);
    engine::SceneObject& again = rig.spawnOnPlayer("Coin");
    rig.stage.frames(4);
    // Counting the coin once for each forwarder would give 7 here.
    EXPECT_EQ(rig.score().currentCoins(), 6);
    EXPECT_FALSE(again.activeSelf());
}

// Both ends are inclusive limits for the coins that one pickup gives in that world.
struct RangeCase {
    int type;
    int level;
    int low, high;
};

TEST(Pickups, CoinBagsAndBronzeCoinsGiveMoreInWorldTwo) {
    // World 2 moves the whole range up: by 10 for type 3 (5-11 to 15-21) and by 50 for type 4
    // (80-149 to 130-199).
    for (RangeCase c : {RangeCase{3, 0, 5, 11}, RangeCase{3, 2, 15, 21}, RangeCase{4, 0, 80, 149},
                        RangeCase{4, 2, 130, 199}}) {
        PlayerRig rig(3, {coinOfType("Bag", c.type)});
        rig.score().levelNumber = c.level;
        // Starting values outside every range, 1000 above the highest limit of 199 and 0 below the
        // lowest of 5, so the first draw replaces both.
        int least = 1000, most = 0;
        for (int i = 0; i < 40; ++i) {
            int before = rig.score().currentCoins();
            rig.spawnOnPlayer("Bag");
            rig.stage.frame();
            int got = rig.score().currentCoins() - before;
            least = std::min(least, got);
            most = std::max(most, got);
        }
        // Forty draws need not reach either end of a range, so only the limits are checked and not
        // the exact extremes.
        EXPECT_GE(least, c.low) << c.type << " in world " << c.level;
        EXPECT_LE(most, c.high) << c.type << " in world " << c.level;
        EXPECT_LT(least, most);  // drawn, not fixed
        // Type 4 adds one bronze coin to the tally on top of its coins, hence 40 after 40 pickups;
        // type 3 adds none.
        EXPECT_EQ(rig.score().bronze(), c.type == 4 ? 40 : 0);
    }
}

TEST(Pickups, TheTenthBronzeCoinEverRequestsAllFourBronzeAchievementsInOrder) {
    PlayerRig rig(3, {coinOfType("Bronze", 4)}, true);
    // One short of ten, so a single pickup reaches 10. The goals of 1, 2 and 5 are met as well and
    // are all requested again, not just the newest.
    AllGameController::instance()->BronzeCollected = 9;
    rig.spawnOnPlayer("Bronze");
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
        PlayerRig rig(
            3, {touchable("Life", R"({"component": "IncrementLifeInteractable"})" + kPooled)});
        // The run starts with all 3 of its 3 lives. Character 9 may go past that limit to 4, while
        // character 0 stays at 3.
        AllGameController::instance()->selectedCharacter = character;
        rig.spawnOnPlayer("Life");
        rig.stage.frame();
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

TEST(Pickups, SlowMotionTokenAndScorePoint) {
    PlayerRig rig(3, {coinOfType("Slow", 1), touchable("Point", R"({"component":
        "IncrementScoreInteractable"}, {"component": "PlayClipInteractable"})" +
                                                                    kPooled)});
    int before = rig.score().currentScore();
    rig.spawnOnPlayer("Point");
    rig.stage.frame();
    EXPECT_EQ(rig.score().currentScore(), before + 1);  // a missing clip is silent
    rig.spawnOnPlayer("Slow");
    rig.stage.frame();
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 0.3f);
}

}  // namespace
}  // namespace pickups_test
}  // namespace game

// The pickup spawners over world 0's own pickup templates, taken from the scene's pool.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/core/math.h"
#include "game/hazards/spawners/points_spawner.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/hazards/spawner_rig.h"

namespace game {
namespace points_spawner_test {
namespace {

using engine::Ref;
using engine::SceneObject;

const std::set<std::string> kPickups{"Coin", "Life",   "Freeze",    "ShieldToken",
                                     "Box",  "Bronze", "SilentCoin"};

// A spawner wired to world 0's own pickup templates as the scene wires its own; with
// `coinNotifies` false the coin is the shipped one without its removal notice. The player is
// away, so that nothing is collected but what the test gives back.
template <class Spawner>
struct PickupRig : testing::SpawnerRig {
    Spawner* spawner = nullptr;
    explicit PickupRig(bool coinNotifies = true)
        : SpawnerRig(testing::kWorld0Scene,
                     {testing::shippedTemplateAs("Coin", "SilentCoin", {"ActionOnDisabled"})}) {
        playerAway();
        spawner = &stage.createWith<Spawner>("PickupSpawner");
        spawner->pointsPrefab = original(coinNotifies ? "Coin" : "SilentCoin");
        spawner->lifePrefab = original("Life");
        spawner->freezePrefab = original("Freeze");
        spawner->shieldPrefab = original("ShieldToken");
        spawner->boxPrefab = original("Box");
        spawner->bronzePrefab = original("Bronze");
    }
    std::map<std::string, int> pickups() { return inPlay(kPickups); }
    Ref<SceneObject> only() {
        auto all = objects(kPickups);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Ref<SceneObject>{} : all.front();
    }
    // Each start places one more pickup; earlier ones stay in play, no longer listened to.
    std::set<std::string> kindsOver(int spawns) {
        for (int i = 0; i < spawns; ++i) spawner->OnStart();
        std::set<std::string> kinds;
        for (auto& [name, count] : pickups()) kinds.insert(name);
        return kinds;
    }
};

struct BandCase {
    int score;
    std::set<std::string> kinds;
};

TEST(PointsSpawner, KindsWidenWithTheScore) {
    const std::vector<BandCase> cases{
        {0, {"Coin"}},
        {5, {"Coin"}},
        {6, {"Coin", "Life"}},
        {15, {"Coin", "Life"}},
        {16, {"Coin", "Life", "Freeze", "ShieldToken"}},
        {25, {"Coin", "Life", "Freeze", "ShieldToken"}},
        {26, {"Coin", "Life", "Freeze", "ShieldToken", "Box"}},
        {100, {"Coin", "Life", "Freeze", "ShieldToken", "Box"}},
    };
    for (const BandCase& c : cases) {
        PickupRig<PointsSpawner> rig;
        rig.reach(c.score);
        EXPECT_EQ(rig.kindsOver(300), c.kinds) << c.score;
    }
    for (const BandCase& c : cases) {
        PickupRig<PointsSpawner2> rig;
        rig.reach(c.score);
        EXPECT_EQ(rig.kindsOver(300), c.kinds) << c.score;
    }
}

// Five of the kind draw's cases are not coins: of 25 in the one, of 23 in the other.
template <class Spawner>
double shareOfNonCoins() {
    PickupRig<Spawner> rig;
    // High enough for every kind in the draw, yet below 101, where the bronze coin would take the
    // place of a draw.
    rig.reach(50);
    // Once the run is over, a pickup given back is not followed by another, so each draw
    // can be read and given back at once.
    rig.controller().OnGameOver();
    const int draws = 10000;
    int coins = 0;
    for (int i = 0; i < draws; ++i) {
        rig.spawner->OnStart();
        Ref<SceneObject> p = rig.only();
        // ASSERT cannot be used in a function that returns a value, so -1 reports the failure; it
        // lies far outside the tolerance of both checks.
        if (!p) return -1;
        coins += p->name() == "Coin";
        // Clears the field, so that the next only() again finds exactly one pickup.
        rig.giveBack(*p);
    }
    return 1.0 - double(coins) / draws;
}

TEST(PointsSpawner, TheNarrowerDrawMakesOtherPickupsCommoner) {
    // The expected shares are 0.200 and about 0.217. With a tolerance of 0.008 the accepted ranges
    // end at 0.208 and start at about 0.209, so neither spawner can pass with the other's draw.
    EXPECT_NEAR(shareOfNonCoins<PointsSpawner>(), 5.0 / 25, 0.008);
    EXPECT_NEAR(shareOfNonCoins<PointsSpawner2>(), 5.0 / 23, 0.008);
}

TEST(PointsSpawner, PlacesInsideTheViewWithFreezesTurnedAndOthersNot) {
    PickupRig<PointsSpawner> rig;
    rig.reach(16);
    rig.kindsOver(300);
    std::set<float> turns;
    const float halfWidth = 5.0f * 1080 / 1920;
    for (auto& o : rig.objects(kPickups)) {
        engine::Vec3 at = o->placement().position();
        EXPECT_LT(std::abs(at.x), halfWidth);
        EXPECT_LT(std::abs(at.y), 5.0f);
        EXPECT_EQ(at.z, 0);
        const float turn = o->placement().rotation();
        if (o->name() == "Freeze") {
            EXPECT_GE(turn, 90);
            EXPECT_LE(turn, 450);
            turns.insert(turn);
        } else {
            EXPECT_EQ(turn, 0) << o->name();
        }
    }
    EXPECT_GT(turns.size(), 5u);  // a fresh draw each time
}

TEST(PointsSpawner, TheBronzeCoinComesOnceToAnUnhurtPlayerFromScore101) {
    {
        PickupRig<PointsSpawner> rig;
        // The last score without the bronze coin. The same rig is then raised to 101, so the
        // single spawn after that shows the exact threshold.
        rig.reach(100);
        rig.kindsOver(200);
        EXPECT_EQ(rig.pickups().count("Bronze"), 0u);
        EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_one_live__one_love));
        rig.reach(101);
        rig.kindsOver(1);
        EXPECT_EQ(rig.pickups()["Bronze"], 1);  // whatever the kind draw said
        EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_one_live__one_love));
        rig.kindsOver(300);
        // Still one after 300 more spawns at the same score: the coin is given once per run, not
        // once per draw.
        EXPECT_EQ(rig.pickups()["Bronze"], 1);
    }
    {
        PickupRig<PointsSpawner2> rig;
        rig.reach(101);
        rig.kindsOver(1);
        EXPECT_EQ(rig.pickups()["Bronze"], 1);
        // This spawner gives the coin on the same terms but leaves the achievement locked.
        EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_one_live__one_love));
    }
    {
        PickupRig<PointsSpawner> rig;
        rig.reach(50);
        // The hit comes before the score passes 101, so the player no longer counts as unhurt;
        // both the coin and the achievement are then withheld.
        rig.score().PlayerGotHit = true;
        rig.reach(150);
        rig.kindsOver(300);
        EXPECT_EQ(rig.pickups().count("Bronze"), 0u);
        EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_one_live__one_love));
    }
}

TEST(PointsSpawner, TheNextPickupFollowsTheLastOneByTheDelayInGameTime) {
    PickupRig<PointsSpawner> rig;
    rig.spawner->OnStart();
    Ref<SceneObject> first = rig.only();
    ASSERT_TRUE(first);
    rig.stage.runFor(2);
    EXPECT_EQ(rig.objects(kPickups).size(), 1u);  // nothing more while it is in play
    rig.giveBack(*first);
    rig.stage.frames(17);  // 0.283 s
    EXPECT_TRUE(rig.objects(kPickups).empty());
    rig.stage.frames(2);  // 0.317 s
    EXPECT_TRUE(rig.only());

    // Paused, the wait stands still; resumed, it ends on time.
    rig.giveBack(*rig.only());
    rig.controller().OnPause();
    rig.stage.runFor(2);
    EXPECT_TRUE(rig.objects(kPickups).empty());
    rig.controller().OnResume();
    rig.stage.frames(17);
    EXPECT_TRUE(rig.objects(kPickups).empty());
    rig.stage.frames(2);
    EXPECT_TRUE(rig.only());
}

TEST(PointsSpawner, TheChainEnds) {
    struct Case {
        const char* what;
        bool coinNotifies;
        std::function<void(PickupRig<PointsSpawner>&, SceneObject&)> end;
    };
    const std::vector<Case> cases{
        {"game over, then collected", true,
         [](auto& rig, SceneObject& p) {
             rig.controller().OnGameOver();
             rig.giveBack(p);
         }},
        {"collected, then game over during the wait", true,
         [](auto& rig, SceneObject& p) {
             rig.giveBack(p);
             rig.stage.frames(5);
             rig.controller().OnGameOver();
         }},
        {"the pickup cannot tell it has gone", false,
         [](auto& rig, SceneObject& p) { rig.giveBack(p); }},
        {"the spawner is switched off", true,
         [](auto& rig, SceneObject& p) {
             rig.spawner->setEnabled(false);
             rig.giveBack(p);
         }},
    };
    for (const Case& c : cases) {
        PickupRig<PointsSpawner> rig(c.coinNotifies);
        rig.spawner->OnStart();
        Ref<SceneObject> first = rig.only();
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->name() == "Coin" || first->name() == "SilentCoin");  // score 0
        c.end(rig, *first);
        rig.stage.runFor(2);
        EXPECT_TRUE(rig.objects(kPickups).empty()) << c.what;
    }
}

}  // namespace
}  // namespace points_spawner_test
}  // namespace game

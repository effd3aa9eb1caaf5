// The score of a run on the real world-0 scene: game speed, booking at the end, lives.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"
#include "game/run/all_game_controller.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace score_test {
namespace {

using engine::testing::Stage;

// The tests play the score of a run on scene 2 and check game speed, booking at the end and lives.
// ScoreRig starts a quiet game and, on request, signs in to the local games service, which the
// achievement and leaderboard checks need. Points and coins are added straight on the Score; speed
// steps and survival achievements follow in later frames, while CalculateHighScore books the best
// time and coins. Results are read from the Score, AllGameController, the saved preferences and
// the service.
struct ScoreRig {
    Stage stage;
    explicit ScoreRig(bool signedIn = false) {
        testing::startQuietGameIn(stage, 2);
        if (signedIn) {
            engine::LocalGamesService& service = *engine::localGamesService();
            // Refusal is lifted and the answer made automatic before signing in; the two frames
            // below give the answer time to arrive.
            service.setRefuseSignIn(false);
            service.setAutoAnswer(true);
            service.signIn({});
            stage.frames(2);
            EXPECT_TRUE(service.isSignedIn());
        }
    }
    Score& score() { return *Score::instance(); }
    // Points straight on the score, as the survival clock gives them.
    void reach(int points) {
        while (score().currentScore() < points) score().IncrementScore();
    }
    bool unlocked(const std::string& id) {
        auto all = engine::localGamesService()->unlockedAchievements();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
};

struct SpeedCase {
    int score;
    float expected;
};

TEST(Score, GameSpeedStepsWithTheScoreFromABaseOfOne) {
    // 80 and 81 stand on either side of the first step, so 80 itself still runs at the base speed.
    for (SpeedCase c : {SpeedCase{80, 1.0f}, SpeedCase{81, 1.1f}, SpeedCase{121, 1.2f},
                        SpeedCase{141, 1.3f}, SpeedCase{161, 1.4f}}) {
        ScoreRig rig;
        rig.reach(c.score);
        // The step is taken during a frame, not when the points are added.
        rig.stage.frame();
        EXPECT_FLOAT_EQ(rig.score().timeMultiplier, c.expected) << c.score;
    }
}

TEST(Score, SlowMotionHoldsForFiveSecondsThenReturnsToTheStepInOneFrame) {
    ScoreRig rig;
    // 150 points lie on the step that begins by 141, so the speed to return to is 1.3.
    rig.reach(150);
    rig.stage.frame();
    rig.score().FreezeTime();
    // 4.9 seconds and then 0.2 more put the two checks on either side of the five-second end.
    rig.stage.runFor(4.9);
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 0.3f);
    rig.stage.runFor(0.2);
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 1.3f);  // reset and stepped in the same frame
    EXPECT_EQ(rig.score().scoreText->color, engine::Color::white());
}

TEST(Score, SpeedUpIsFasterAboveEighty) {
    ScoreRig rig;
    rig.reach(80);
    rig.score().SpeedUpTime();
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 1.5f);
    // Adds a single point, as reach() counts on from the current score. No frame runs in this
    // test, so the speeds are the ones SpeedUpTime sets itself, without a step by score.
    rig.reach(81);
    rig.score().SpeedUpTime();
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 1.53f);
}

TEST(Score, AWorldWithAnotherBaseNeverSteps) {
    ScoreRig rig;
    // `ttime` is the base and timeMultiplier the current speed. Both are set, so that the run is
    // at its own base and only the base differs from one.
    rig.score().ttime = rig.score().timeMultiplier = 0.8f;
    rig.reach(200);
    rig.stage.frames(3);
    EXPECT_FLOAT_EQ(rig.score().timeMultiplier, 0.8f);
}

TEST(Score, ANewBestIsSavedAndPostedAndCoinsAreBooked) {
    ScoreRig rig(true);
    // The lifetime count is set both in the saved value and in the running controller. The 60
    // coins below take it from 150 to 210, past the 200 achievement but not the 500 one.
    SPlayerPrefs::SetInt("MAINED_COINS", 150);
    AllGameController::instance()->mained = 150;
    rig.reach(42);
    for (int i = 0; i < 60; ++i) rig.score().IncrementCoins();
    rig.score().IncrementBronze();
    rig.score().CalculateHighScore();
    rig.stage.frames(2);  // the service answers later

    EXPECT_TRUE(rig.score().isNewHigh);
    EXPECT_EQ(SPlayerPrefs::GetInt("highscore", 0), 42);
    EXPECT_EQ(engine::localGamesService()->bestScore(GPGSIds::leaderboard_world_1), 42);
    EXPECT_EQ(AllGameController::instance()->highScore, 42);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 60);
    EXPECT_EQ(SPlayerPrefs::GetInt("MAINED_COINS", 0), 210);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", 0), 1);
    EXPECT_EQ(AllGameController::instance()->BronzeCoins, 1);
    EXPECT_EQ(rig.score().bronzeslabel->text, "1");
    // The event gets this run's 60 coins, not the lifetime 210.
    EXPECT_EQ(engine::localGamesService()->eventCount(GPGSIds::event_maining), 60);
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_win_200_coins));
    EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_win_500_coins));
    EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_stay_alive_50_seconds));  // 42 < 50
}

TEST(Score, AnEqualScoreIsNoNewBest) {
    ScoreRig rig;
    SPlayerPrefs::SetInt("highscore", 30);
    ASSERT_TRUE(rig.stage.engine().scenes().loadNow(2));  // a new run reads the saved best
    rig.reach(30);
    rig.score().CalculateHighScore();
    // Only a strictly higher score is a new best: 30 against 30 is not.
    EXPECT_FALSE(rig.score().isNewHigh);
    EXPECT_EQ(rig.score().highScore, 30);
}

TEST(Score, AWorldOneRunTouchesNoBestTimeButBooksItsCoins) {
    ScoreRig rig(true);
    // The scene is still world 0; the level number alone makes the score treat the run as world 1.
    rig.score().levelNumber = 1;
    rig.reach(70);  // past a survival threshold: not in world 1
    rig.score().IncrementCoins();
    rig.score().CalculateHighScore();
    rig.stage.frames(2);
    EXPECT_FALSE(rig.score().isNewHigh);
    // Neither best-time key may even exist afterwards. The coin is booked regardless.
    EXPECT_FALSE(SPlayerPrefs::HasKey("highscore"));
    EXPECT_FALSE(SPlayerPrefs::HasKey("highscore2"));
    EXPECT_FALSE(engine::localGamesService()->bestScore(GPGSIds::leaderboard_world_1));
    EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_stay_alive_50_seconds));
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", 0), 1);
}

TEST(Score, TheWonCoinsAchievementsFollowTheLifetimeCount) {
    ScoreRig rig(true);
    // One more coin makes 1200, which lies above all three thresholds, so a single booking must
    // unlock the lot.
    AllGameController::instance()->mained = 1199;
    rig.score().IncrementCoins();
    rig.score().CalculateHighScore();
    rig.stage.frames(2);
    for (const std::string* id :
         {&GPGSIds::achievement_win_200_coins, &GPGSIds::achievement_win_500_coins,
          &GPGSIds::achievement_win_1000_coins})
        EXPECT_TRUE(rig.unlocked(*id)) << *id;
}

TEST(Score, SurvivalAchievementsComeAtTheirThresholdsWhenSignedIn) {
    ScoreRig rig(true);
    // One point short of the threshold. CalculateHighScore is never called here, so the
    // achievement comes during the run and not at its end.
    rig.reach(49);
    rig.stage.frames(2);
    EXPECT_FALSE(rig.unlocked(GPGSIds::achievement_stay_alive_50_seconds));
    rig.reach(50);
    rig.stage.frames(2);
    EXPECT_TRUE(rig.unlocked(GPGSIds::achievement_stay_alive_50_seconds));
}

struct LivesCase {
    int lives;
    bool icons[3];
    const char* label;
};

TEST(Score, LivesShowAsIconsUpToThreeAndAsACountAbove) {
    ScoreRig rig;
    Score& s = rig.score();
    // Up to three lives the icons do the counting and the label is empty. With five, one icon
    // stays on and the label reads "x5".
    for (LivesCase c :
         {LivesCase{0, {false, false, false}, ""}, LivesCase{1, {true, false, false}, ""},
          LivesCase{3, {true, true, true}, ""}, LivesCase{5, {true, false, false}, "x5"}}) {
        s.SetLives(c.lives);
        EXPECT_EQ(s.live1->activeSelf(), c.icons[0]) << c.lives;
        EXPECT_EQ(s.live2->activeSelf(), c.icons[1]) << c.lives;
        EXPECT_EQ(s.live3->activeSelf(), c.icons[2]) << c.lives;
        EXPECT_EQ(s.liveslabel->text, c.label) << c.lives;
    }
    // Going from four to three crosses from the label back to the icons, so the third icon must
    // return and the label must empty.
    s.SetLives(4);
    s.DescreaseLives();
    EXPECT_TRUE(s.live3->activeSelf());
    EXPECT_EQ(s.liveslabel->text, "");
    // Once the count is zero, a further life has no effect.
    s.SetLives(0);
    s.IncrementLives();
    EXPECT_EQ(s.GetLives(), 0);
}

}  // namespace
}  // namespace score_test
}  // namespace game

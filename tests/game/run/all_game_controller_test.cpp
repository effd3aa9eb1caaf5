// The game-wide controller on the real start-up scene and a real settings file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"
#include "game/game.h"
#include "game/run/all_game_controller.h"

namespace game {
namespace all_game_controller_test {
namespace {

using engine::testing::Stage;

// Starts the game as the program does: scene 0 from the real build list.
struct StartUp {
    Stage stage;
    explicit StartUp(Stage::Options options = {}) : stage(options) {
        configure(stage.engine());
        EXPECT_TRUE(stage.engine().scenes().loadNow(0));
    }
    AllGameController& controller() { return *AllGameController::instance(); }
};

TEST(AllGameController, AFreshInstallLoadsEveryDefaultAndStartsTheMenu) {
    StartUp game;
    AllGameController& c = game.controller();
    EXPECT_EQ(c.isMuted, 0);
    EXPECT_EQ(c.unlockedLastWorld, 0);
    EXPECT_EQ(c.selectedCharacter, 0);
    EXPECT_EQ(c.AllCoins, 0);
    EXPECT_EQ(c.BronzeCoins, 0);
    EXPECT_EQ(c.highScore, 0);
    EXPECT_EQ(c.maxLivesPlayer, 3);
    EXPECT_EQ(c.levelsCount, 2);
    EXPECT_EQ(c.skinsCount, 9);

    game.stage.frame();  // its start asks for the menu, loaded at the end of the frame
    EXPECT_EQ(game.stage.engine().scenes().currentBuildIndex(), AllGameController::kMenuScene);
    EXPECT_EQ(AllGameController::instance().get(), &c);  // it survived the load
    EXPECT_EQ(game.stage.log().count(engine::LogLevel::Error), 0);
}

TEST(AllGameController, BalancesArePassedAsNewTotalsAndSavedAtOnce) {
    StartUp game;
    AllGameController& c = game.controller();
    c.IncreaseCoins(c.AllCoins + 530);
    c.DescreaseCoins(c.AllCoins - 500);
    c.DescreaseCoins(30);  // the same total again changes nothing
    EXPECT_EQ(c.AllCoins, 30);
    EXPECT_EQ(SPlayerPrefs::GetInt("coins", -1), 30);
    c.IncreaseBronze(4);
    c.DescreaseBronze(3);
    EXPECT_EQ(SPlayerPrefs::GetInt("BRONZE", -1), 3);
    c.SelectSkin(6);
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_SELCHARACTER", -1), 6);
    c.UnlockedLastWorldIncrease();
    c.UnlockedLastWorldIncrease();
    EXPECT_EQ(SPlayerPrefs::GetInt("SET_LASTWORLD", -1), 2);
}

TEST(AllGameController, ProgressWrittenByOneProcessIsReadByTheNext) {
    Stage::Options options;
    options.dataFolder =
        std::filesystem::temp_directory_path() / ("redrun-progress-" + std::to_string(getpid()));
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The first run of the game: some progress, then the process ends without cleanup.
        StartUp first(options);
        first.controller().IncreaseCoins(1234);
        first.controller().UnlockedLastWorldIncrease();
        SPlayerPrefs::SetInt("BOSS_1DEAD", 1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    StartUp second(options);
    EXPECT_EQ(second.controller().AllCoins, 1234);
    EXPECT_EQ(second.controller().unlockedLastWorld, 1);
    EXPECT_EQ(second.controller().Boss1defeated, 1);
    std::filesystem::remove_all(options.dataFolder);
}

TEST(Texts, RussianExactlyWhenTheSystemLanguageIsRussian) {
    Stage stage;
    TextTable texts;
    for (auto [language, expected] :
         {std::pair{"ru", "Рекорд"}, std::pair{"uk", "Highscore"}, std::pair{"be", "Highscore"},
          std::pair{"", "Highscore"}, std::pair{"en", "Highscore"}}) {
        stage.setLanguage(language);
        EXPECT_EQ(localised(texts.strHighscore, texts.strHighscoreRus), expected) << language;
    }
}

}  // namespace
}  // namespace all_game_controller_test
}  // namespace game

// The stage gives every test its own data folder with a real settings file, and a language.
#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace stage_test {
namespace {

TEST(Stage, HasItsOwnDataFolderWithARealSettingsFile) {
    std::filesystem::path folder;
    {
        Stage stage;
        folder = stage.dataFolder();
        EXPECT_EQ(platform::dataFolder(), folder);
        stage.settingsStore().setText("k", "v");
        EXPECT_TRUE(stage.settingsStore().isPersistent());
        EXPECT_TRUE(std::filesystem::exists(folder / "settings.db"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));  // cleaned up with the stage
}

TEST(Stage, SetsTheLanguageTheGameSees) {
    Stage stage;
    EXPECT_FALSE(platform::isRussian());
    stage.setLanguage("ru");
    EXPECT_TRUE(platform::isRussian());
    EXPECT_EQ(platform::dataFolder(), stage.dataFolder());
}

}  // namespace
}  // namespace stage_test
}  // namespace engine::testing

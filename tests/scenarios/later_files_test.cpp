// The page's start played on the desktop: the resource folders hold only the first pack (the
// scenes' own files, and the sprites app/web/menu_sprites.txt names), everything else is awaited
// and comes later, as the page fetches it behind its first frame. Every screen of the menu draws
// from the first pack alone; a world entered from the menu waits with its loading text until
// its sprites have come, then draws every sprite it names; music named before its file came
// plays once it has.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"
#include "game/game.h"
#include "game/menu/ui_menu.h"
#include "game/run/all_game_controller.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace later_files_test {
namespace {

namespace fs = std::filesystem;
using engine::testing::Stage;

// The resource folders as the page has them before its later packs: the first pack copied into
// `scratch`, with what is still to come listed for resources::await.
struct FirstPack {
    fs::path resources, generated;
    std::vector<std::string> laterSprites, sounds;

    explicit FirstPack(const fs::path& scratch)
        : resources(scratch / "resources"), generated(scratch / "generated") {
        std::vector<std::string> patterns;
        std::ifstream list(std::string(REDRUN_GAME_DIR) + "/../app/web/menu_sprites.txt");
        for (std::string line; std::getline(list, line);)
            if (!line.empty() && line[0] != '#') patterns.push_back(line);
        EXPECT_FALSE(patterns.empty());
        for (const auto& entry : fs::recursive_directory_iterator(resourcesFolder())) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), resourcesFolder()).string();
            const std::string ext = entry.path().extension().string();
            bool first = ext != ".svg" && ext != ".png";
            for (const std::string& p : patterns)
                first = first || fnmatch(p.c_str(), relative.c_str(), FNM_PATHNAME) == 0;
            if (!first) {
                laterSprites.push_back(relative);
                continue;
            }
            fs::create_directories((resources / relative).parent_path());
            fs::copy_file(entry.path(), resources / relative);
        }
        fs::create_directories(generated);
        for (const auto& entry : fs::recursive_directory_iterator(generatedResourcesFolder()))
            if (entry.is_regular_file())
                sounds.push_back(fs::relative(entry.path(), generatedResourcesFolder()).string());
        EXPECT_FALSE(laterSprites.empty());
        EXPECT_FALSE(sounds.empty());
    }

    void awaitTheRest() const {
        std::vector<std::string> all = laterSprites;
        all.insert(all.end(), sounds.begin(), sounds.end());
        engine::resources::setFolders({resources, generated});
        engine::resources::await(all);
    }
    // A pack comes whole, as the page writes it.
    void spritesCome() const { come(resourcesFolder(), resources, laterSprites); }
    void soundsCome() const { come(generatedResourcesFolder(), generated, sounds); }

private:
    static void come(const fs::path& from, const fs::path& to,
                     const std::vector<std::string>& files) {
        for (const std::string& f : files) {
            fs::create_directories((to / f).parent_path());
            fs::copy_file(from / f, to / f);
        }
    }
};

class LaterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Every world open, so that the menu can enter each.
        SPlayerPrefs::SetInt("SET_LASTWORLD", 2);
        pack_.emplace(stage_.tempFolder() / "page");
        configure(stage_.engine());
        if (auto* service = engine::localGamesService()) service->setRefuseSignIn(true);
        pack_->awaitTheRest();
        ASSERT_TRUE(stage_.engine().scenes().loadNow(0));
        stage_.setScreenSize(270, 480);
        stage_.runFor(6);  // the menu, its intro played
        ASSERT_EQ(stage_.engine().scenes().currentBuildIndex(), AllGameController::kMenuScene);
    }
    void TearDown() override {
        engine::resources::await({});
        engine::resources::setFolders({});
    }
    void draw() {
        stage_.frame();
        stage_.engine().system<engine::Renderer>().drawTo(*canvas_);
    }
    int voices() { return stage_.engine().system<engine::Mixer>().voiceCount(); }

    Stage stage_;
    std::optional<FirstPack> pack_;
    std::unique_ptr<engine::Canvas> canvas_ = engine::makeOffscreenCanvas(270, 480);
};

TEST_F(LaterFiles, EveryMenuScreenDrawsFromTheFirstPackAndItsMusicStartsWhenItComes) {
    UiMenu& menu = *engine::findFirst<UiMenu>();
    draw();
    EXPECT_EQ(voices(), 0) << "the menu's music has not come";
    menu.Levels();
    for (int world = 0; world < 3; ++world) {
        draw();
        menu.navigateLevels(1);
    }
    menu.Characters();
    for (int skin = 0; skin < 10; ++skin) {
        draw();
        menu.navigateSkins(0);
    }
    menu.Achievments();
    draw();
    menu.Buy1br();
    draw();
    pack_->soundsCome();
    draw();
    EXPECT_GT(voices(), 0) << "the menu's music, once it came";
}

class LaterFilesWorld : public LaterFiles, public ::testing::WithParamInterface<int> {};

TEST_P(LaterFilesWorld, AWorldEnteredFromTheMenuWaitsForItsSpritesThenDrawsThemAll) {
    const int world = GetParam();
    UiMenu& menu = *engine::findFirst<UiMenu>();
    menu.Levels();
    for (int i = 0; i < 3; ++i) menu.navigateLevels(1);  // world 0
    for (int i = 0; i < world; ++i) menu.navigateLevels(0);
    menu.startGame();
    for (int i = 0; i < 30; ++i) draw();
    EXPECT_EQ(stage_.engine().scenes().currentBuildIndex(), AllGameController::kMenuScene);
    EXPECT_TRUE(menu.LoadingLayer->activeInHierarchy()) << "the loading text while it waits";

    pack_->spritesCome();
    draw();
    draw();
    ASSERT_EQ(stage_.engine().scenes().currentBuildIndex(), testing::kWorld0 + world);
    int drawn = 0;
    for (auto& renderer : engine::findAll<engine::SpriteRenderer>()) {
        if (!renderer->object().activeInHierarchy()) continue;
        EXPECT_TRUE(renderer->sprite) << renderer->object().name();
        ++drawn;
    }
    EXPECT_GT(drawn, 3);
    for (int i = 0; i < 180; ++i) draw();  // three seconds of the run, its hazards coming in
    pack_->soundsCome();
    draw();
    EXPECT_GT(voices(), 0) << "the world's music, once it came";
}

INSTANTIATE_TEST_SUITE_P(EachWorld, LaterFilesWorld, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace later_files_test
}  // namespace game

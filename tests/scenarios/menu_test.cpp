// The menu scene drawn: the main, worlds and skins screens in English and Russian, with every
// text inside its box and every button big enough for a thumb. The pictures are written to
// REDRUN_MENU_SHOTS when it names a folder (to look at them), else to the stage's own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/menu/ui_menu.h"
#include "game/run/all_game_controller.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace menu_test {
namespace {

using engine::testing::Stage;

// Every text shown now fits its rectangle at the size it is drawn.
void expectTextsFit(const std::string& screen) {
    for (auto& text : engine::findAll<engine::UIText>()) {
        if (!text->object().activeInHierarchy() || text->text.empty()) continue;
        const engine::Vec2 box = text->worldSize() * (1920.0f / 10.0f);
        EXPECT_TRUE(text->layout().fits(box.x, box.y))
            << screen << ": \"" << text->text << "\" on " << text->object().name();
    }
}

void expectThumbSizedButtons(const std::string& screen) {
    for (auto& button : engine::findAll<engine::UIButton>()) {
        if (!button->object().activeInHierarchy()) continue;
        auto graphic = button->graphic();
        ASSERT_TRUE(graphic) << button->object().name();
        const engine::Vec2 size = graphic->worldSize();
        EXPECT_GE(std::min(size.x, size.y), 0.8f) << screen << ": " << button->object().name();
    }
}

class MenuShots : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuShots, TheThreeScreensAreDrawnAndLaidOutWell) {
    Stage::Options options;
    options.language = GetParam();
    Stage stage(options);
    testing::startGameIn(stage, AllGameController::kMenuScene);
    AllGameController::instance()->IncreaseCoins(700);
    auto canvas = engine::makeOffscreenCanvas(540, 960);
    ASSERT_TRUE(canvas);
    stage.setScreenSize(540, 960);
    stage.runFor(6);  // the intro has slid the controls in
    const char* folderVar = std::getenv("REDRUN_MENU_SHOTS");
    const std::filesystem::path folder = folderVar ? folderVar : stage.tempFolder();
    engine::Renderer& renderer = stage.engine().system<engine::Renderer>();
    UiMenu& menu = *engine::findFirst<UiMenu>();
    auto shoot = [&](const std::string& name) {
        stage.frame();
        renderer.drawTo(*canvas);
        const std::filesystem::path file = folder / ("menu_" + name + "_" + GetParam() + ".png");
        EXPECT_TRUE(engine::savePng(*canvas, file.string()));
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
        expectTextsFit(name);
        expectThumbSizedButtons(name);
        return canvas->readPixel(270, 480);
    };
    const engine::Color main = shoot("main");
    menu.Levels();
    menu.navigateLevels(0);  // a locked world with its price
    const engine::Color worlds = shoot("worlds");
    menu.Characters();
    menu.navigateSkins(0);  // a skin the balance can buy
    shoot("skins");
    // The worlds screen covers the main one: the centre is not the same picture.
    EXPECT_NE(main.r + main.g + main.b, worlds.r + worlds.g + worlds.b);
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuShots, ::testing::Values("en", "ru"));

}  // namespace
}  // namespace menu_test
}  // namespace game

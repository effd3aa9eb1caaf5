// The menu scene drawn: the main, worlds and skins screens and the exchange panel (with a
// balance under its price) in English and Russian, on a 9:16
// phone, a taller 9:21 one and a 3:4 tablet, with every text inside its box, every button big
// enough for a thumb and inside the screen, and the background covering the whole screen. The
// pictures are written to REDRUN_MENU_SHOTS when it names a folder (to look at them), else to
// the stage's own folder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/render/camera.h"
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

// A thumb is 0.8 units on a 9:16 phone: a tenth of the screen's height, a seventh of its
// width. A taller phone is no wider in the hand, so there it is the same share of the width.
void expectThumbSizedButtons(const std::string& screen, float viewWidth) {
    const float thumb = 0.8f * std::min(1.0f, viewWidth / 5.625f);
    for (auto& button : engine::findAll<engine::UIButton>()) {
        if (!button->object().activeInHierarchy()) continue;
        auto graphic = button->graphic();
        ASSERT_TRUE(graphic) << button->object().name();
        const engine::Vec2 size = graphic->worldSize();
        EXPECT_GE(std::min(size.x, size.y), thumb) << screen << ": " << button->object().name();
    }
}

// Nothing the player reads or presses is cut by the screen's sides.
void expectInsideTheScreen(const std::string& screen, int width) {
    const engine::Camera& camera = *engine::Camera::main();
    auto inside = [&](const engine::UIElement& e) {
        if (!e.object().activeInHierarchy()) return;
        const engine::ScreenRect r = e.rectPixels(camera);
        EXPECT_GE(r.min.x, -0.5f) << screen << ": " << e.object().name();
        EXPECT_LE(r.max.x, float(width) + 0.5f) << screen << ": " << e.object().name();
    };
    for (auto& button : engine::findAll<engine::UIButton>())
        if (auto graphic = button->graphic()) inside(*graphic);
    for (auto& text : engine::findAll<engine::UIText>())
        if (!text->text.empty()) inside(*text);
}

struct Shots {
    const char* language;
    int width, height;
};

class MenuShots : public ::testing::TestWithParam<Shots> {};

TEST_P(MenuShots, TheThreeScreensAreDrawnAndLaidOutWell) {
    const Shots shots = GetParam();
    const std::string suffix = std::string(shots.language) + "_" + std::to_string(shots.width) +
                               "x" + std::to_string(shots.height);
    Stage::Options options;
    options.language = shots.language;
    Stage stage(options);
    testing::startGameIn(stage, AllGameController::kMenuScene);
    AllGameController::instance()->IncreaseCoins(700);
    auto canvas = engine::makeOffscreenCanvas(shots.width, shots.height);
    ASSERT_TRUE(canvas);
    stage.setScreenSize(shots.width, shots.height);
    stage.runFor(6);  // the intro has slid the controls in
    const char* folderVar = std::getenv("REDRUN_MENU_SHOTS");
    const std::filesystem::path folder = folderVar ? folderVar : stage.tempFolder();
    engine::Renderer& renderer = stage.engine().system<engine::Renderer>();
    UiMenu& menu = *engine::findFirst<UiMenu>();
    auto shoot = [&](const std::string& name) {
        stage.frame();
        renderer.drawTo(*canvas);
        const std::filesystem::path file = folder / ("menu_" + name + "_" + suffix + ".png");
        EXPECT_TRUE(engine::savePng(*canvas, file.string()));
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
        expectTextsFit(name);
        expectThumbSizedButtons(name, 2 * engine::Camera::main()->halfExtents().x);
        expectInsideTheScreen(name, shots.width);
        return canvas->readPixel(shots.width / 2, shots.height / 2);
    };
    const engine::Color main = shoot("main");
    // The background reaches every corner: none of the camera's own colour shows.
    const engine::Color clear = engine::Camera::main()->backgroundColor;
    for (auto [x, y] : {std::pair{1, 1}, std::pair{shots.width - 2, shots.height - 2}}) {
        const engine::Color c = canvas->readPixel(x, y);
        EXPECT_GT(std::abs(c.r - clear.r) + std::abs(c.g - clear.g) + std::abs(c.b - clear.b),
                  0.05f)
            << "corner " << x << "," << y;
    }
    menu.Levels();
    menu.navigateLevels(0);  // a locked world with its price
    const engine::Color worlds = shoot("worlds");
    menu.Characters();
    menu.navigateSkins(0);  // a skin the balance can buy
    shoot("skins");
    menu.Buy1br();  // 700 coins: what the exchange needs and how far the balance is
    shoot("exchange");
    // The worlds screen covers the main one: the centre is not the same picture.
    EXPECT_NE(main.r + main.g + main.b, worlds.r + worlds.g + worlds.b);
}

// A window wider than the play area shows it between bars: dark and neutral, never the
// camera's bright clear colour, at 3:4 and in landscape alike; the play area itself is the menu.
TEST(MenuLetterbox, TheLetterboxBarsBesideTheMenuAreDarkAndNeutral) {
    for (auto [width, height] : {std::pair{768, 1024}, std::pair{1280, 720}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        Stage stage;
        testing::startGameIn(stage, AllGameController::kMenuScene);
        auto canvas = engine::makeWindowPicture(width, height);
        ASSERT_TRUE(canvas);
        const int bar = (width - canvas->width()) / 2;
        ASSERT_GT(bar, 10) << size;
        stage.setScreenSize(canvas->width(), canvas->height());
        stage.runFor(6);
        stage.engine().system<engine::Renderer>().drawTo(*canvas);
        const std::filesystem::path file = stage.tempFolder() / ("menu_bars_" + size + ".png");
        ASSERT_TRUE(engine::savePng(*canvas, file.string()));
        SDL_Surface* picture = IMG_Load(file.string().c_str());
        ASSERT_TRUE(picture) << IMG_GetError();
        ASSERT_EQ(picture->w, width);
        ASSERT_EQ(picture->h, height);
        auto at = [&](int x, int y) {
            Uint32 pixel = 0;
            std::memcpy(&pixel,
                        static_cast<const Uint8*>(picture->pixels) + y * picture->pitch +
                            x * picture->format->BytesPerPixel,
                        picture->format->BytesPerPixel);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(pixel, picture->format, &r, &g, &b);
            return std::array<float, 3>{float(r), float(g), float(b)};
        };
        auto near = [](std::array<float, 3> c, engine::Color want) {
            return std::abs(c[0] - want.r * 255) + std::abs(c[1] - want.g * 255) +
                       std::abs(c[2] - want.b * 255) <
                   6;
        };
        for (int x : {0, bar / 2, bar - 1, width - bar, width - 1})
            for (int y : {0, height / 2, height - 1}) {
                const auto c = at(x, y);
                EXPECT_TRUE(near(c, engine::kLetterboxBarColor))
                    << size << " bar pixel " << x << "," << y << " is " << c[0] << " " << c[1]
                    << " " << c[2];
            }
        // Inside the bars the menu's own picture, not the bars' colour.
        EXPECT_FALSE(near(at(bar + 1, 1), engine::kLetterboxBarColor)) << size;
        EXPECT_FALSE(near(at(width / 2, height / 2), engine::kLetterboxBarColor)) << size;
        SDL_FreeSurface(picture);
    }
}

// 9:16, then 9:21 (a tall phone) and 3:4 (a tablet); Russian has the longest texts.
INSTANTIATE_TEST_SUITE_P(LanguagesAndAspects, MenuShots,
                         ::testing::Values(Shots{"en", 540, 960}, Shots{"ru", 540, 960},
                                           Shots{"en", 360, 840}, Shots{"ru", 360, 840},
                                           Shots{"en", 768, 1024}, Shots{"ru", 768, 1024}),
                         [](const ::testing::TestParamInfo<Shots>& shot) {
                             return std::string(shot.param.language) + "_" +
                                    std::to_string(shot.param.width) + "x" +
                                    std::to_string(shot.param.height);
                         });

}  // namespace
}  // namespace menu_test
}  // namespace game

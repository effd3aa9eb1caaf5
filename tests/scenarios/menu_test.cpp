// The menu scene drawn: the main, worlds and skins screens and the exchange panel (with a
// balance under its price) in English and Russian, on a 9:16
// phone, a taller 9:21 one and a 3:4 tablet, with every text inside its box, every button big
// enough for a thumb and inside the screen, and the background covering the whole screen; then
// every screen again with the banner up (see banner_room_test.cpp for what it must not cover). The
// pictures are written to REDRUN_MENU_SHOTS when it names a folder (to look at them), else to
// the stage's own folder. The ten skins side by side are always kept (in the build folder's
// tests/pictures unless REDRUN_MENU_SHOTS says otherwise): that picture is the one to look at
// whenever a skin is drawn.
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
#include "engine/services/local_ad_network.h"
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

// A saved PNG read back as the file holds it (y down).
class SavedPicture {
public:
    explicit SavedPicture(const std::filesystem::path& file)
        : surface_(IMG_Load(file.string().c_str())) {}
    ~SavedPicture() { SDL_FreeSurface(surface_); }
    SavedPicture(const SavedPicture&) = delete;
    SavedPicture& operator=(const SavedPicture&) = delete;
    explicit operator bool() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // 0..255 per channel.
    std::array<float, 3> at(int x, int y) const {
        Uint32 pixel = 0;
        std::memcpy(&pixel,
                    static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch +
                        x * surface_->format->BytesPerPixel,
                    surface_->format->BytesPerPixel);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface_->format, &r, &g, &b);
        return {float(r), float(g), float(b)};
    }

private:
    SDL_Surface* surface_;
};

float colourDistance(std::array<float, 3> a, std::array<float, 3> b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

struct Shots {
    const char* language;
    int width, height;
};

class MenuShots : public ::testing::TestWithParam<Shots> {};

TEST_P(MenuShots, EveryScreenIsDrawnAndLaidOutWellWithAndWithoutABanner) {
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

    // Home from a game over brings the banner along: every screen again, laid out under it.
    AllGameController::instance()->ShowBanner();
    stage.runFor(engine::LocalAdNetwork::kLoadDelay + 0.1);
    ASSERT_TRUE(engine::localAdNetwork()->isBannerShown());
    menu.Main();
    shoot("main_banner");
    menu.Levels();
    shoot("worlds_banner");
    menu.Characters();
    shoot("skins_banner");
    menu.Achievments();
    shoot("achievements_banner");
    menu.Buy1br();
    shoot("exchange_banner");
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
        const SavedPicture picture(file);
        ASSERT_TRUE(picture) << IMG_GetError();
        ASSERT_EQ(picture.width(), width);
        ASSERT_EQ(picture.height(), height);
        auto at = [&](int x, int y) { return picture.at(x, y); };
        auto near = [](std::array<float, 3> c, engine::Color want) {
            return colourDistance(c, {want.r * 255, want.g * 255, want.b * 255}) < 6;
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
    }
}

// The ten skins side by side, each as large as the skins screen shows it on a 9:16 phone and as
// large as a run shows the player there, over the name the catalogue gives it. Every skin is a
// picture of its own at a glance, and the hero under the costume stays red.
TEST(SkinLineup, EachSkinIsAPictureOfItsOwnOfTheRedHero) {
    constexpr int kPhoneHeight = 960;
    constexpr float kRunViewHeight = 10;  // units
    Stage stage;
    testing::startGameIn(stage, AllGameController::kMenuScene);
    stage.setScreenSize(540, kPhoneHeight);
    stage.frame();  // the menu builds its catalogues as it starts
    UiMenu& menu = *engine::findFirst<UiMenu>();
    menu.Characters();
    ASSERT_TRUE(menu.SkinPreview);
    const int skinCount = int(menu.skins().size());
    ASSERT_EQ(skinCount, 10);
    const float menuPixelsPerUnit =
        float(kPhoneHeight) / (2 * engine::Camera::main()->halfExtents().y);
    const int preview = int(std::lround(menu.SkinPreview->worldSize().y * menuPixelsPerUnit));
    const float runPixelsPerUnit = float(kPhoneHeight) / kRunViewHeight;
    ASSERT_GT(preview, 100);
    constexpr int kColumns = 5, kLabel = 40;
    const int cellWidth = preview + 20;
    const int cellHeight = preview + int(runPixelsPerUnit) + kLabel + 30;
    const int rows = (skinCount + kColumns - 1) / kColumns;
    auto canvas = engine::makeOffscreenCanvas(kColumns * cellWidth, rows * cellHeight);
    ASSERT_TRUE(canvas);
    canvas->clear({0.82f, 0.88f, 0.93f, 1});
    // Top-left corner of skin i's big picture, in the file's pixels (y down).
    auto previewCorner = [&](int i) {
        return std::pair{(i % kColumns) * cellWidth + 10, (i / kColumns) * cellHeight + 10};
    };
    auto up = [&](float fileY) { return float(canvas->height()) - fileY; };
    for (int i = 0; i < skinCount; ++i) {
        ASSERT_EQ(menu.currentSkinChoose(), i);
        const engine::Sprite skin = menu.SkinPreview->sprite;
        ASSERT_TRUE(skin) << "skin " << i;
        const auto [x, y] = previewCorner(i);
        const float centreX = float(x) + float(preview) / 2;
        canvas->drawSprite(skin, {centreX, up(float(y) + float(preview) / 2)},
                           {float(preview), float(preview)}, 0, {1, 1, 1, 1});
        const engine::Vec2 inRun = skin.size() * runPixelsPerUnit;
        canvas->drawSprite(skin, {centreX, up(float(y + preview) + 10 + inRun.y / 2)}, inRun, 0,
                           {1, 1, 1, 1});
        canvas->drawText(std::to_string(i) + ": " + menu.SkinLabel->text, engine::FontStyle::Bold,
                         24, {float(x), up(float(y + preview) + 20 + runPixelsPerUnit)},
                         {0.1f, 0.1f, 0.12f, 1});
        menu.navigateSkins(0);
    }
    const char* folderVar = std::getenv("REDRUN_MENU_SHOTS");
    const std::filesystem::path folder = folderVar ? folderVar : REDRUN_TEST_PICTURES;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "skins_side_by_side.png";
    ASSERT_TRUE(engine::savePng(*canvas, file.string()));
    const SavedPicture picture(file);
    ASSERT_TRUE(picture) << IMG_GetError();

    const std::array<float, 3> heroRed{0xE5, 0x39, 0x35};
    for (int i = 0; i < skinCount; ++i) {
        const auto [x0, y0] = previewCorner(i);
        int red = 0;
        for (int y = y0; y < y0 + preview; ++y)
            for (int x = x0; x < x0 + preview; ++x)
                red += colourDistance(picture.at(x, y), heroRed) < 30;
        EXPECT_GT(red, preview * preview / 16) << "skin " << i << " hides the red hero";
    }
    // Two skins that differ in a few stray pixels would read as one on the screen.
    for (int i = 0; i < skinCount; ++i)
        for (int j = i + 1; j < skinCount; ++j) {
            const auto [xi, yi] = previewCorner(i);
            const auto [xj, yj] = previewCorner(j);
            int differing = 0;
            for (int y = 0; y < preview; ++y)
                for (int x = 0; x < preview; ++x)
                    differing +=
                        colourDistance(picture.at(xi + x, yi + y), picture.at(xj + x, yj + y)) > 90;
            EXPECT_GT(differing, preview * preview / 25) << "skins " << i << " and " << j;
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

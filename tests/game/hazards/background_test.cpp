// The scrolling background strip, the backdrops it scrolls and the menu's world backdrop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_image.h"
#include "game/game.h"
#include "game/hazards/background_repeater.h"
#include "game/hazards/change_bg_scr.h"
#include "game/run/all_game_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace background_test {
namespace {

using engine::testing::Stage;

struct StripRig {
    Stage stage;
    BackgroundRepeater* strip = nullptr;
    StripRig() {
        testing::startQuietGameIn(stage, 2);  // its camera's half height is 5
        stage.frame();
        auto& object = stage.createObject("Strip");
        object.addComponent<engine::SpriteRenderer>().sprite =
            engine::resources::loadSprite("Backgrounds/Background");
        strip = &object.addComponent<BackgroundRepeater>();
        object.placement().setPosition({0, 1, 0});
        stage.frame();  // its first frame already scrolls
    }
    float x() const { return strip->placement().position().x; }
};

TEST(BackgroundRepeater, ScrollsPerFrameByTheGameSpeedAndNotWhilePaused) {
    StripRig rig;
    EXPECT_TRUE(rig.stage.log().count(engine::LogLevel::Info, "c: ") >= 1);
    struct Case {
        float multiplier, timeScale, step;
    };
    for (const Case& c : {Case{1, 1, -0.1f}, Case{0.5f, 1, -0.05f}, Case{1, 0, 0}}) {
        Score::instance()->timeMultiplier = c.multiplier;
        rig.stage.clock().setTimeScale(c.timeScale);
        const float before = rig.x();
        rig.stage.frame();
        EXPECT_NEAR(rig.x() - before, c.step, 1e-5f) << c.multiplier << " " << c.timeScale;
    }
}

TEST(BackgroundRepeater, JumpsFromMinusHalfHeightToPlusHalfHeightUnlessTold) {
    StripRig rig;
    ASSERT_FLOAT_EQ(BackgroundRepeater::GetScreenHeight(), 5);
    rig.strip->placement().setPosition({-4.95f, 1, 0});
    rig.stage.frame();
    EXPECT_FLOAT_EQ(rig.x(), 5);
    EXPECT_FLOAT_EQ(rig.strip->placement().position().y, 1);

    // Paused, a sprite already beyond the wrap point still jumps.
    rig.stage.clock().setTimeScale(0);
    rig.strip->placement().setPosition({-7, 1, 0});
    rig.stage.frame();
    EXPECT_FLOAT_EQ(rig.x(), 5);

    rig.stage.clock().setTimeScale(1);
    rig.strip->dof = false;
    rig.strip->placement().setPosition({-4.95f, 1, 0});
    rig.stage.frames(20);
    EXPECT_NEAR(rig.x(), -4.95f - 2.0f, 1e-4f);
}

TEST(BackgroundRepeater, OutsideARunItStandsStill) {
    Stage stage;
    auto& object = stage.createObject("Strip");
    object.addComponent<engine::SpriteRenderer>();
    object.addComponent<BackgroundRepeater>();
    stage.frames(3);
    EXPECT_EQ(object.placement().position().x, 0);
    EXPECT_TRUE(Score::IsDestroyed());  // and it made no score by asking
}

// The run scene lays two copies of a backdrop five units apart and each copy jumps ten, so a
// backdrop must look the same five units (500 px) further along, or a seam shows where the upper
// copy's edge crosses the view. Drawn through the game's own canvas at 100 px a unit.
TEST(Backdrops, RepeatEveryFiveUnitsSideways) {
    Stage stage;
    configure(stage.engine());
    constexpr int kWidth = 1200, kHeight = 1000, kPeriod = 500;
    std::vector<int> columns{0, 1, kPeriod - 1, kPeriod, kWidth - kPeriod - 1};
    for (int x = 7; x < kWidth - kPeriod; x += 13) columns.push_back(x);
    for (const char* path : {"Backgrounds/Background", "Backgrounds/Background_boss1",
                             "Backgrounds/DesertBackground"}) {
        engine::Sprite sprite = engine::resources::loadSprite(path);
        ASSERT_TRUE(sprite) << path;
        EXPECT_EQ(sprite.size(), (engine::Vec2{12, 10})) << path;
        auto canvas = engine::makeOffscreenCanvas(kWidth, kHeight);
        ASSERT_TRUE(canvas);
        // The second draw at the same size is the exact-size picture, copied unscaled.
        for (int pass = 0; pass < 2; ++pass) {
            canvas->clear(engine::Color::clear());
            canvas->drawSprite(sprite, {kWidth / 2.0f, kHeight / 2.0f}, {kWidth, kHeight}, 0,
                               engine::Color::white());
        }
        float worst = 0, leastAlpha = 1;
        int worstX = -1, worstY = -1;
        for (int x : columns) {
            for (int y = 0; y < kHeight; ++y) {
                const engine::Color a = canvas->readPixel(x, y),
                                    b = canvas->readPixel(x + kPeriod, y);
                const float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g),
                                          std::abs(a.b - b.b), std::abs(a.a - b.a)});
                if (d > worst) worst = d, worstX = x, worstY = y;
                leastAlpha = std::min({leastAlpha, a.a, b.a});
            }
        }
        EXPECT_LE(worst, 3.0f / 255) << path << ": column " << worstX << " differs from column "
                                     << worstX + kPeriod << " at row " << worstY;
        // A backdrop with a hole would let the clear colour through behind the run.
        EXPECT_EQ(leastAlpha, 1.0f) << path;
    }
}

TEST(ChangeBGscr, ShowsTheFurthestUnlockedWorldsBackdrop) {
    struct Case {
        int last;
        const char* sprite;
    };
    for (const Case& c :
         {Case{0, "Backgrounds/MenuBackground"}, Case{1, "Backgrounds/Background"},
          Case{2, "Backgrounds/DesertBackground"}, Case{3, "Backgrounds/Background"}}) {
        Stage stage;
        testing::startGameIn(stage, 1);
        AllGameController::instance()->unlockedLastWorld = c.last;
        auto& object = stage.createObject("Backdrop");
        auto& image = object.addComponent<engine::UIImage>();
        image.sprite = engine::resources::loadSprite("Backgrounds/MenuBackground");
        object.addComponent<ChangeBGscr>();
        stage.frame();
        EXPECT_EQ(image.sprite.path(), c.sprite) << c.last;
        // The menu's own background image changes too, in the same frame.
        EXPECT_EQ(stage.log().count(engine::LogLevel::Info, "Lastw: "), c.last > 0 ? 2 : 0);
    }
}

}  // namespace
}  // namespace background_test
}  // namespace game

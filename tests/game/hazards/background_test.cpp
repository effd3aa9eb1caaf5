// The scrolling background strip and the menu's world backdrop.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_image.h"
#include "game/hazards/background_repeater.h"
#include "game/hazards/change_bg_scr.h"
#include "game/run/all_game_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace game {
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
        EXPECT_EQ(stage.log().count(engine::LogLevel::Info, "Lastw: "), c.last > 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace game

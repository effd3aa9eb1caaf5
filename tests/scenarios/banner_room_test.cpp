// The banner never covers the interface: with the house banner up at the top (as the game shows
// it after a pause or a run's end, and in the menu after going home from a game over), every
// button that takes a tap and every text shown lies clear of the banner's strip, and a press on
// a button's middle holds that button, on every menu screen, the run's HUD and its pause and
// game-over panels, on a 9:16 phone, a taller 9:21 one and a 3:4 tablet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/services/local_ad_network.h"
#include "engine/services/local_games_service.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_text.h"
#include "game/menu/ui_menu.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/services/gp_leaderboard.h"
#include "game/services/gpgs_ids.h"
#include "tests/game/support/game_start.h"

namespace game {
namespace banner_room_test {
namespace {

using engine::LocalAdNetwork;
using engine::ScreenRect;
using engine::testing::Stage;

struct Aspect {
    const char* name;
    int width, height;
};

// The strip the house banner draws, and its root (its own texts lie on it).
struct Strip {
    ScreenRect rect;
    const engine::SceneObject* root = nullptr;
};
Strip shownStrip() {
    for (auto& image : engine::findAll<engine::UIImage>()) {
        const engine::SceneObject& o = image->object();
        if (o.name() == "Strip" && o.activeInHierarchy() && o.parent() &&
            o.parent()->name() == "Banner advert")
            return {*image->rectPixels(nullptr), o.parent()};
    }
    return {};
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    constexpr float kSlack = 0.5f;  // rounding at a shared edge
    return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
           b.min.y < a.max.y - kSlack;
}

bool onBanner(const engine::SceneObject& o, const Strip& strip) {
    for (const engine::SceneObject* p = &o; p; p = p->parent())
        if (p == strip.root) return true;
    return false;
}

std::string describe(const ScreenRect& r) {
    return "[" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + " .. " +
           std::to_string(r.max.x) + "," + std::to_string(r.max.y) + "]";
}

// What the player sees now is clear of the banner, and each button answers a press on the
// middle of its part on screen (the press is cancelled: nothing is clicked).
void expectClearOfTheBanner(Stage& stage, const std::string& screen) {
    SCOPED_TRACE(screen);
    stage.frame();
    ASSERT_TRUE(engine::localAdNetwork()->isBannerShown());
    const Strip strip = shownStrip();
    ASSERT_TRUE(strip.root) << "no banner drawn";
    const engine::Camera* camera = engine::Camera::main().get();
    const ScreenRect whole{{0, 0}, {float(stage.screen().width()), float(stage.screen().height())}};

    int buttons = 0;
    for (auto& button : engine::findAll<engine::UIButton>()) {
        if (!button->acceptsTouches() || onBanner(button->object(), strip)) continue;
        const std::string name = button->object().name();
        const auto rect = button->rectPixels(camera);
        ASSERT_TRUE(rect) << name;
        ++buttons;
        EXPECT_FALSE(overlaps(*rect, strip.rect))
            << name << " at " << describe(*rect) << " under the banner at " << describe(strip.rect);
        const ScreenRect seen{
            {std::max(rect->min.x, whole.min.x), std::max(rect->min.y, 0.0f)},
            {std::min(rect->max.x, whole.max.x), std::min(rect->max.y, whole.max.y)}};
        stage.input().press(seen.centre());
        stage.frame();
        EXPECT_EQ(stage.engine().system<engine::UiInput>().pressedButton().get(), button.get())
            << "a press on the middle of " << name << " does not reach it";
        stage.input().cancel();
        stage.frame();
    }
    EXPECT_GT(buttons, 0) << "no button to press";
    for (auto& text : engine::findAll<engine::UIText>()) {
        if (!text->object().activeInHierarchy() || text->text.empty() ||
            onBanner(text->object(), strip))
            continue;
        const ScreenRect rect = *text->rectPixels(camera);
        EXPECT_FALSE(overlaps(rect, strip.rect))
            << "\"" << text->text << "\" on " << text->object().name() << " at " << describe(rect)
            << " under the banner at " << describe(strip.rect);
    }
}

class BannerRoom : public ::testing::TestWithParam<Aspect> {};

// A paused run, a run just ended (its HUD still up, under the banner the end brings), its
// game-over panel, then home to the menu with the banner still up, through every menu screen.
TEST_P(BannerRoom, NoButtonOrTextOfAnyScreenLiesUnderTheShownBanner) {
    const Aspect aspect = GetParam();
    Stage stage;
    engine::localAdNetwork()->setFill(LocalAdNetwork::Fill::Instant);
    testing::startGameIn(stage, testing::kWorld0);
    stage.setScreenSize(aspect.width, aspect.height);
    stage.frames(2);
    GameStateController& run = *GameStateController::instance();

    run.OnPause();
    // An achievement's notice comes while the banner is up (a signed-in player); it goes below
    // the banner too.
    engine::LocalGamesService& games = *engine::localGamesService();
    games.setRefuseSignIn(false);
    games.setAutoAnswer(true);
    games.signIn({});
    stage.frame();
    AchieveNow(GPGSIds::achievement_slowmo);
    stage.frame();
    ASSERT_FALSE(games.shownNotice().empty());
    expectClearOfTheBanner(stage, "paused, an achievement noticed");
    run.OnResume();
    stage.frame();
    ASSERT_FALSE(engine::localAdNetwork()->isBannerShown());

    run.OnGameOver();
    expectClearOfTheBanner(stage, "the run's end, HUD up");
    stage.runFor(run.gameOverDelay + 0.1);
    ASSERT_FALSE(engine::localAdNetwork()->isInterstitialShown());
    expectClearOfTheBanner(stage, "game over");

    run.OnGoBackMenu();
    for (int i = 0;
         i < 100 && stage.engine().scenes().currentBuildIndex() != AllGameController::kMenuScene;
         ++i)
        stage.frame();
    ASSERT_EQ(stage.engine().scenes().currentBuildIndex(), AllGameController::kMenuScene);
    stage.runFor(3);  // the controls have slid in
    UiMenu& menu = *engine::findFirst<UiMenu>();
    AllGameController::instance()->IncreaseCoins(UiMenu::kExchangePrice);

    struct Screen {
        const char* name;
        void (*open)(UiMenu&);
    };
    const Screen screens[] = {
        {"main", [](UiMenu& m) { m.Main(); }},
        {"worlds", [](UiMenu& m) { m.Levels(); }},
        // A skin to buy: on the selected one its marker lies over the select button.
        {"skins",
         [](UiMenu& m) {
             m.Characters();
             m.navigateSkins(0);
         }},
        {"achievements", [](UiMenu& m) { m.Achievments(); }},
        {"exchange", [](UiMenu& m) { m.Buy1br(); }},
        {"bronze bought", [](UiMenu& m) { m.BuyBronze(); }},
    };
    for (const Screen& s : screens) {
        s.open(menu);
        expectClearOfTheBanner(stage, s.name);
    }
}

// 9:16, then 9:21 (a tall phone) and 3:4 (a tablet).
INSTANTIATE_TEST_SUITE_P(Aspects, BannerRoom,
                         ::testing::Values(Aspect{"9x16", 540, 960}, Aspect{"9x21", 360, 840},
                                           Aspect{"3x4", 768, 1024}),
                         [](const ::testing::TestParamInfo<Aspect>& a) {
                             return std::string(a.param.name);
                         });

}  // namespace
}  // namespace banner_room_test
}  // namespace game

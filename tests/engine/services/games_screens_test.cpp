// The games service's screens as interface widgets: pressed through the ordinary touch path
// whatever the scene's camera, shielding the scene's buttons, surviving scene loads, following
// what they show, and drawn over the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/scene/placement.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/services/service_rig.h"
#include "tests/engine/ui/ui_rig.h"

namespace engine::testing {
namespace games_screens_test {
namespace {

// One scene camera and screen size to repeat the same presses under. The cases move and scale the
// camera, so a widget placed through the scene's camera would miss its press.
struct CameraCase {
    const char* name;
    std::optional<float> size;  // none: the scene has no camera
    Vec2 at;
    int width, height;
};

// Adds nothing for a case without a size. SceneButtonRig relies on it too: Camera::main() has to
// find this camera before a world point can be turned into a screen point.
void addCamera(Stage& stage, const CameraCase& c) {
    if (!c.size) return;
    Camera& camera = stage.createWith<Camera>("Main Camera");
    camera.object().setTag("MainCamera");
    camera.orthographicSize = *c.size;
    camera.placement().setPosition({c.at.x, c.at.y, -10});
}

// A tap the way the player makes one: a script of samples played by the input.
void scriptedTap(Stage& stage, Vec2 at) {
    stage.play(TouchScript().press(0.02, at).release(0.1));
    // The run outlasts the script, so the frames that react to the release have passed before the
    // caller checks.
    stage.runFor(0.25);
}

// The texts the open screens show.
std::vector<std::string> shownTexts() {
    // Only screen-space texts count, which leaves out those placed in the scene. Callers take the
    // number of texts or look one up, so the order of findAll() does not matter.
    std::vector<std::string> out;
    for (auto& t : findAll<UIText>())
        if (t->space == UiSpace::Screen) out.push_back(t->text);
    return out;
}

bool shows(const std::string& text) {
    auto texts = shownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(GamesScreens, TheirButtonsArePressedThroughTheTouchPathWhateverTheSceneCamera) {
    for (const CameraCase& c : {CameraCase{"none", std::nullopt, {}, 1080, 1920},
                                CameraCase{"default", 5.0f, {}, 1080, 1920},
                                CameraCase{"small and far", 2.5f, {40, -7}, 720, 1280},
                                CameraCase{"large, 3:4", 14.0f, {-3, 120}, 900, 1200}}) {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        rig.stage.setScreenSize(c.width, c.height);
        addCamera(rig.stage, c);
        LocalGamesService& service = rig.service();

        service.signIn({});
        ASSERT_TRUE(service.isAskingToSignIn());
        // Layouts are read anew for each tap, because the rectangles depend on the screen size set
        // for this case.
        scriptedTap(rig.stage, service.questionLayout().signIn.centre());
        EXPECT_FALSE(service.isAskingToSignIn());
        EXPECT_TRUE(service.isSignedIn());

        service.showAllLeaderboards();
        scriptedTap(rig.stage, service.listLayout().row(0).centre());
        EXPECT_EQ(service.openScreen(), GamesScreen::Leaderboard);
        EXPECT_EQ(service.openBoard(), "board_green");
        // Back from a board opened through the list returns to the list, and only a second back
        // closes the screens.
        scriptedTap(rig.stage, service.listLayout().back.centre());
        EXPECT_EQ(service.openScreen(), GamesScreen::AllLeaderboards);
        scriptedTap(rig.stage, service.listLayout().back.centre());
        EXPECT_EQ(service.openScreen(), GamesScreen::None);
        EXPECT_FALSE(rig.stage.input().isHeld());
        EXPECT_TRUE(shownTexts().empty()) << "a closed screen left widgets behind";
    }
}

// A scene button low on the screen, under the question's dimmer but clear of its panel.
struct SceneButtonRig : ServiceRig {
    UIButton* button = nullptr;
    int clicks = 0;
    Vec2 centre;

    SceneButtonRig() {
        addCamera(stage, {"default", 5.0f, {}, 1080, 1920});
        auto& image = stage.createWith<UIImage>("Play");
        image.placement().setPosition({0, -4});
        image.size = {3, 1};
        button = &image.object().addComponent<UIButton>();
        button->addClickHandler([this] { ++clicks; });
        centre = Camera::main()->worldToScreenPoint({0, -4, 0});
        stage.frame();
    }
};

TEST(GamesScreens, TheDimmerKeepsEveryTapFromTheSceneButtonsBelow) {
    SceneButtonRig rig;
    LocalGamesService& service = rig.service();
    // Were the point inside the panel, the taps below would test the panel and say nothing of the
    // dimmer.
    ASSERT_FALSE(service.questionLayout().panel.contains(rig.centre));

    // A press that began on the scene button before the question came does not click it.
    rig.stage.input().press(rig.centre);
    // This frame gives the press to the scene button first; the question then opens between press
    // and release.
    rig.stage.frame();
    service.signIn({});
    rig.stage.frame();
    rig.stage.input().release();
    rig.stage.frames(2);
    EXPECT_EQ(rig.clicks, 0);

    // A rectangle with equal corners has that point as its centre, so tap() presses exactly there.
    // The scripted tap repeats it through the player's path.
    rig.tap({rig.centre, rig.centre});
    scriptedTap(rig.stage, rig.centre);
    EXPECT_EQ(rig.clicks, 0);
    EXPECT_TRUE(service.isAskingToSignIn()) << "a tap on the dimmer answered";

    // The back key closes the question. The same tap then has to click once, which proves that the
    // zeros above came from the dimmer and not from a wrong point.
    rig.stage.input().pressBack();
    rig.stage.frames(2);
    ASSERT_FALSE(service.isShowingScreen());
    scriptedTap(rig.stage, rig.centre);
    EXPECT_EQ(rig.clicks, 1) << "the scene button does not take taps at all";
}

TEST(GamesScreens, AnOpenScreenSurvivesASceneLoad) {
    // The scene text below names its component "Camera", so the type has to be registered under
    // that name before the load.
    registerComponent<Camera>("Camera");
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    rig.signIn();
    service.showAchievements();
    const std::size_t texts = shownTexts().size();
    ASSERT_GT(texts, 0u);

    ASSERT_TRUE(rig.stage.loadSceneText(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [6, 6, -10],
         "components": [{"component": "Camera", "orthographicSize": 3}]}]})"));
    rig.stage.frame();
    EXPECT_EQ(shownTexts().size(), texts);
    EXPECT_TRUE(shows("Achievements"));
    scriptedTap(rig.stage, service.listLayout().back.centre());
    EXPECT_EQ(service.openScreen(), GamesScreen::None);
}

TEST(GamesScreens, TheShownScreenFollowsWhatItShowsAndTheScreensSize) {
    ServiceRig rig;
    LocalGamesService& service = rig.service();
    rig.signIn();
    service.showLeaderboard("board_green");
    EXPECT_TRUE(shows("No entries yet"));
    // The score arrives while the board is open; the next frame has to replace the placeholder
    // with the new entry, without the screen being opened again.
    service.reportScore(70, "board_green", {});
    rig.stage.frame();
    EXPECT_TRUE(shows("70"));
    EXPECT_FALSE(shows("No entries yet"));

    rig.stage.setScreenSize(600, 800);
    // No frame runs between the resize and this read, so the tap lands only if the layout gives
    // the new rectangles at once and the widgets have moved by the time of the press.
    scriptedTap(rig.stage, service.listLayout().back.centre());
    EXPECT_EQ(service.openScreen(), GamesScreen::None);
}

// Each screen drawn over a green scene with a scene button; written as PNGs to the folder in
// REDRUN_SCREEN_SHOTS when it is set, to be looked at.
TEST(GamesScreens, EachScreenIsDrawnOverTheScene) {
    std::string catalogue = R"({"leaderboards": [
        {"id": "board_green", "name": {"en": "Green lands", "ru": "Зелёные земли"}},
        {"id": "board_dead", "name": {"en": "Dead lands", "ru": "Мёртвые земли"}}],
      "events": [], "achievements": [)";
    // The comma goes before each entry but the first, since JSON allows none after the last. The
    // ids run from a0 to a11, enough entries for the second page opened below.
    for (int i = 0; i < 12; ++i)
        catalogue += str(i ? "," : "", R"({"id": "a)", i, R"(", "title": {"en": "Achievement )", i,
                         R"(", "ru": "Достижение )", i,
                         R"("}, "description": {"en": "A long description that takes more )",
                         R"(than one line and more than two lines of the row, to be cut short )",
                         R"(at the end of the second one", "ru": "Описание"}})");
    catalogue += "]}";
    ServiceRig rig({}, catalogue);
    const int width = 540, height = 960;
    // Screen and canvas have the same size, so a layout point is also the pixel to read.
    rig.stage.setScreenSize(width, height);
    Camera& camera = rig.stage.createWith<Camera>("Main Camera");
    camera.object().setTag("MainCamera");
    camera.placement().setPosition({0, 0, -10});
    camera.backgroundColor = {0.2f, 0.7f, 0.3f, 1};
    auto& sceneButton = rig.stage.createWith<UIImage>("Scene button");
    sceneButton.size = {4, 1};
    sceneButton.color = {0.9f, 0.9f, 0.2f, 1};
    LocalGamesService& service = rig.service();
    auto canvas = makeOffscreenCanvas(width, height);
    ASSERT_TRUE(canvas);
    Renderer& renderer = rig.stage.engine().system<Renderer>();
    auto colourAt = [&](Vec2 p) { return canvas->readPixel(int(p.x), int(p.y)); };
    const char* folder = std::getenv("REDRUN_SCREEN_SHOTS");
    // Draws whether or not a file is wanted, because colourAt() reads what the last drawing left
    // on the canvas.
    auto shot = [&](const std::string& name) {
        renderer.drawTo(*canvas);
        if (folder) {
            EXPECT_TRUE(savePng(*canvas, str(folder, "/", name, ".png")));
        }
    };

    shot("scene");
    const Color scene = colourAt({5, 5});
    // The dimmer leaves 0.4 of each channel: the background's 0.2, 0.7, 0.3 becomes 0.08, 0.28,
    // 0.12.
    const Color dimmed{scene.r * 0.4f, scene.g * 0.4f, scene.b * 0.4f, 1};
    const Color panel{0.12f, 0.13f, 0.17f, 1};
    const Color button{0.3f, 0.32f, 0.38f, 1};

    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        rig.stage.setLanguage(language);
        // The true makes the question come even after a refusal. The first pass ends with the back
        // key, which counts as one, so without it the second language would get no question.
        service.signIn({}, true);
        shot(str("question-", language));
        QuestionLayout l = service.questionLayout();
        EXPECT_TRUE(near(colourAt({5, 5}), dimmed));
        EXPECT_TRUE(near(colourAt({l.panel.min.x + 4, l.panel.max.y - 4}), panel, 0.03f));
        EXPECT_TRUE(near(colourAt({l.notNow.min.x + 4, l.notNow.centre().y}), button, 0.03f));
        EXPECT_TRUE(near(colourAt({l.signIn.min.x + 4, l.signIn.centre().y}),
                         {0.2f, 0.58f, 0.3f, 1}, 0.03f));
        // Text: some pixel of the question's box is lighter than the panel.
        bool lit = false;
        // Panel and buttons have red values of 0.3 or less, so a red above 0.6 can only come from
        // lettering. Every second row is enough to hit it.
        for (float x = l.text.min.x; x < l.text.max.x && !lit; x += 1)
            for (float y = l.text.min.y; y < l.text.max.y && !lit; y += 2)
                lit = colourAt({x, y}).r > 0.6f;
        EXPECT_TRUE(lit) << "no text on the question";
        rig.stage.input().pressBack();
        rig.stage.frames(2);
    }
    rig.stage.setLanguage("en");
    service.signIn({}, true);
    rig.tap(service.questionLayout().signIn);
    ASSERT_TRUE(service.isSignedIn());
    service.unlockAchievement("a1", {});
    // Only board_dead gets a score, which leaves board_green for the empty screen in the list
    // below.
    service.reportScore(41, "board_dead", {});
    rig.stage.frame();

    struct Opened {
        const char* name;
        std::function<void()> open;
    };
    for (const Opened& s :
         {Opened{"achievements", [&] { service.showAchievements(); }},
          Opened{"achievements-page-2",
                 [&] {
                     service.showAchievements();
                     rig.tap(service.listLayout().next);
                 }},
          Opened{"leaderboards", [&] { service.showAllLeaderboards(); }},
          Opened{"leaderboard", [&] { service.showLeaderboard("board_dead"); }},
          Opened{"leaderboard-empty", [&] { service.showLeaderboard("board_green"); }}}) {
        SCOPED_TRACE(s.name);
        // Each screen is opened over the one before it, without closing that first.
        s.open();
        shot(s.name);
        ListLayout l = service.listLayout();
        EXPECT_TRUE(near(colourAt({l.panel.min.x + 4, l.panel.min.y + 4}), panel, 0.03f));
        EXPECT_TRUE(near(colourAt({l.back.min.x + 4, l.back.centre().y}), button, 0.03f));
        EXPECT_TRUE(near(colourAt({2, 2}), dimmed));
    }
    // One back press is enough, since the last board was opened directly and not from the list.
    rig.stage.input().pressBack();
    rig.stage.frames(2);
    shot("closed");
    EXPECT_TRUE(near(colourAt({5, 5}), scene));
    EXPECT_EQ(rig.stage.log().count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace games_screens_test
}  // namespace engine::testing

// The boss world on its real scene file: a seeded minute of play within the pool's buffers, and
// its loop: the key, a cage that frees the figure and lets a cager in, and the boss beaten by
// four hits of the world's own projectiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/autopilot.h"
#include "engine/audio/mixer.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_text.h"
#include "game/core/object_pool.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/move_from_runner.h"
#include "game/hazards/move_to_player_position_boss1_2.h"
#include "game/player/player_key_interact.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"
#include "tests/scenarios/pool_buffers.h"

namespace game {
namespace world1_test {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::testing::Stage;

constexpr int kWorld1Scene = 3;
// A seed whose run the bot wins on this stage, with a cage opened on the way. Since shooters
// no longer fall to their own first volley they fire all their spikes, and the runs of seeds 1
// and 2 are lost (the program's runs of seeds 1 to 14 win 10 times).
constexpr std::uint64_t kWinningSeed = 4;

TEST(World1, AMinuteOfPlayLogsNoFaultAndStaysWithinThePoolsBuffers) {
    Stage::Options options;
    options.seed = 3;
    Stage stage(options);
    stage.engine().system<engine::Mixer>().setHeadlessCapture(false);
    stage.engine().addSystem<app::Autopilot>();
    testing::startGameIn(stage, kWorld1Scene);
    stage.frame();
    testing::PoolBuffers buffers(stage);
    EXPECT_EQ(buffers.overBuffer(), "");  // the counting sees every copy the pool made
    // The bot dodges as a player would, so the spawners keep going.
    int mostInPlay = 0;
    for (int second = 0; second < 60; ++second) {
        // Lives topped up each second keep the run, and so the spawners, going for the minute.
        Score::instance()->SetLives(3);
        stage.runFor(1.0);
        ASSERT_EQ(buffers.overBuffer(), "") << "at " << second << " s";
        mostInPlay = std::max(mostInPlay, buffers.copiesHandedOut());
    }
    EXPECT_GT(mostInPlay, 2);
    // The run may end: the boss that the bot does not flee lands hits faster than the top-ups.
    EXPECT_GE(Score::instance()->currentScore(), 30);
    EXPECT_EQ(testing::unexpectedWarnings(stage.log()), "");
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
}

// The bot plays the whole loop unaided and wins: a regression check of the bot and of the
// world's values together (see kWinningSeed). A change to either that loses this run is worth a
// look before a new seed is picked.
TEST(World1, TheAutoplayBotBeatsTheBossWithinFiveMinutes) {
    Stage::Options options;
    options.seed = kWinningSeed;
    Stage stage(options);
    stage.engine().system<engine::Mixer>().setHeadlessCapture(false);
    stage.engine().addSystem<app::Autopilot>();
    testing::startGameIn(stage, kWorld1Scene);
    double played = 0;
    while (!GameStateController::instance()->isGameOver() && played < 300) {
        stage.runFor(1.0);
        played += 1.0;
    }
    ASSERT_TRUE(GameStateController::instance()->isGameOver()) << "still playing at 300 s";
    // The whole loop was played on the way: the key was carried into a cage at least once.
    int shut = 0;
    for (auto& cage : stage.engine().allObjects())
        shut += cage->hasTag("Cage") && cage->activeSelf();
    EXPECT_LT(shut, 3);
    stage.runFor(1.0);
    EXPECT_TRUE(Score::instance()->bossisdead) << "lost after " << played << " s";
    EXPECT_EQ(GameStateController::instance()->gameOverScoreText->text, "Boss defeated");
    EXPECT_EQ(testing::unexpectedWarnings(stage.log()), "");
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
}

// The real scene with its spawners switched off and a boss that holds still, so that only the
// loop under test moves.
struct BossWorld {
    Stage stage;
    explicit BossWorld(Stage::Options options = {}) : stage(options) { start(); }
    void start() {
        testing::startGameIn(stage, kWorld1Scene);
        switchOffSpawners();
        boss().moveUnitsPerSecond = 0;
        stage.runFor(0.6);  // past the body's immunity at the start
    }
    // The run's start then finds them inactive and says so; that is this fixture's doing.
    void switchOffSpawners() {
        for (const char* name :
             {"EnemySpawner1", "EnemySpawner2", "PointsSpawner", "ProjectileSpawner"}) {
            named(name).setActive(false);
            stage.log().tolerate(engine::LogLevel::Warning,
                                 engine::str("routine not started because ", name, " is inactive"));
        }
    }
    SceneObject& named(const std::string& name) {
        for (auto& o : stage.engine().allObjects())
            if (o->name() == name) return *o;
        throw std::logic_error(name);
    }
    MoveToPlayerPositionBoss1_2& boss() {
        return *named("Boss1").findComponent<MoveToPlayerPositionBoss1_2>();
    }
    SceneObject& player() { return *stage.engine().findObjectWithTag("Player"); }
    SceneObject& key() { return *stage.engine().findObjectWithTag("OpenKeyBoss"); }
    SceneObject& figure() { return *stage.engine().findObjectWithTag("CagedPlayerB"); }
    int figureStage() { return figure().findComponent<MoveFromRunner>()->move; }
    bool keyShown() { return key().findComponent<engine::SpriteRenderer>()->enabled(); }
    int carried() { return Boss1Controller::find()->iskey; }
    void moveTo(SceneObject& o, Vec3 at) { o.placement().setPosition(at); }
    std::vector<bool> markers() {
        std::vector<bool> out;
        for (const char* lv : {"lv1", "lv2", "lv3", "lv4"}) out.push_back(named(lv).activeSelf());
        return out;
    }
    // A projectile of the world's own launchers that touches the boss's body, then goes.
    void hitBoss() {
        auto shot = ObjectPool::instance()->GetObjectForType("Projectile2", true);
        ASSERT_TRUE(shot);
        shot->placement().setPosition(named("Body").placement().position());
        shot->setActive(true);
        stage.frames(2);
        ObjectPool::instance()->PoolObject(*shot);
        stage.runFor(0.55);  // past the body's immunity
    }
};

TEST(World1, TheKeyOpensACageTheFigureRunsACagerComesAndTheKeyReturnsOnceItRests) {
    BossWorld w;
    ASSERT_EQ(w.figureStage(), MoveFromRunner::kStopped);
    EXPECT_TRUE(w.keyShown());
    SceneObject& cage = w.named("Cage2");
    const Vec3 cageAt = cage.placement().position();

    w.moveTo(w.player(), w.key().placement().position());
    w.stage.runFor(0.1);
    EXPECT_EQ(w.carried(), 1);
    EXPECT_TRUE(w.key().findComponent<PlayerKeyInteract>()->gotoplayer);
    // Carried into this cage; the others stay shut.
    w.moveTo(w.player(), cageAt + Vec3(-0.1f, 0.1f, 0));
    w.stage.runFor(0.6);

    EXPECT_EQ(w.carried(), 0);
    EXPECT_FALSE(cage.activeSelf());
    EXPECT_TRUE(w.named("Cage1").activeSelf());
    EXPECT_FALSE(w.keyShown());
    EXPECT_GE(w.figureStage(), 0);  // freed where the cage stood, and running
    EXPECT_LT((w.figure().placement().position() - cageAt).length(), 3.0f);
    auto cagers = w.stage.engine().findObjectsWithTag("CageItFly");
    int inPlay = 0;
    for (auto& c : cagers) inPlay += c->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(inPlay, 1);
    // The cager would close in on the standing player: it is beaten, as a shield would.
    for (auto& c : cagers)
        if (c->activeInHierarchy()) ObjectPool::instance()->PoolObject(*c);

    // The key stays hidden while the figure runs its course, and shows once it rests.
    double ran = 0;
    while (w.figureStage() != MoveFromRunner::kStopped && ran < 30) {
        EXPECT_FALSE(w.keyShown());
        w.stage.runFor(0.25);
        ran += 0.25;
    }
    ASSERT_EQ(w.figureStage(), MoveFromRunner::kStopped) << "the figure never came to rest";
    w.stage.frame();
    EXPECT_TRUE(w.keyShown());
    const Vec3 keyAt = w.key().placement().position();
    EXPECT_LT(std::abs(keyAt.x), 2.8f);  // somewhere new inside the view
    EXPECT_LT(std::abs(keyAt.y), 5.0f);
    EXPECT_FALSE(GameStateController::instance()->isGameOver());
    EXPECT_EQ(testing::unexpectedWarnings(w.stage.log(), true), "");
}

// The bot sees the key lying free, takes it, and carries it into a cage, which frees the figure.
TEST(World1, TheBotTakesTheKeyAndCarriesItIntoACage) {
    BossWorld w;
    w.stage.engine().addSystem<app::Autopilot>();
    auto shut = [&] {
        int n = 0;
        for (const char* cage : {"Cage1", "Cage2", "Cage3"}) n += w.named(cage).activeSelf();
        return n;
    };
    double ran = 0;
    while (shut() == 3 && ran < 10) {
        w.stage.runFor(0.25);
        ran += 0.25;
    }
    EXPECT_LT(shut(), 3) << "no cage opened in " << ran << " s";
    EXPECT_EQ(w.carried(), 0);
    EXPECT_GE(w.figureStage(), 0);
    EXPECT_FALSE(GameStateController::instance()->isGameOver());
}

TEST(World1, FourHitsOfTheWorldsProjectilesBeatTheBossAndOnlyTheFirstVictoryPays) {
    BossWorld w;
    AllGameController& game = *AllGameController::instance();
    for (int victory : {1, 2}) {
        for (int hit = 1; hit <= 4; ++hit) {
            w.hitBoss();
            EXPECT_EQ(w.boss().lives, 4 - hit) << victory;
            std::vector<bool> shown{hit < 4, hit < 3, hit < 2, false};
            EXPECT_EQ(w.markers(), shown) << victory << " " << hit;
        }
        w.stage.runFor(1.0);
        EXPECT_TRUE(GameStateController::instance()->isGameOver()) << victory;
        EXPECT_TRUE(w.named("GameOverPanel").activeSelf()) << victory;
        EXPECT_EQ(GameStateController::instance()->gameOverScoreText->text, "Boss defeated");
        // The reward once; a pickup the restarted run's spawners dropped in its first frames,
        // before the fixture switched them off, is that run's own.
        const int runCoins = Score::instance()->currentCoins();
        if (victory == 2) EXPECT_LT(runCoins, 100) << "the second victory paid again";
        EXPECT_EQ(game.AllCoins, victory == 1 ? 100 : 100 + runCoins) << victory;
        EXPECT_EQ(game.BronzeCoins, 1) << victory;
        EXPECT_EQ(game.Boss1defeated, 1);
        if (victory == 1) {
            GameStateController::instance()->OnRestart();
            w.stage.frames(2);
            w.switchOffSpawners();
            w.boss().moveUnitsPerSecond = 0;
            EXPECT_EQ(w.markers(), std::vector<bool>(4, true));
        }
    }
    EXPECT_EQ(testing::unexpectedWarnings(w.stage.log(), true), "");
}

TEST(World1, TheBossLineReadsInTheSystemLanguageWhetherTheRunWonOrLost) {
    struct Case {
        const char* language;
        bool beaten;
        const char* text;
    };
    for (Case c : {Case{"en", true, "Boss defeated"}, Case{"ru", true, "Босс побит!"},
                   Case{"en", false, "Boss still standing"}, Case{"ru", false, "Босс устоял"}}) {
        Stage::Options options;
        options.language = c.language;
        BossWorld w(options);
        if (c.beaten)
            for (int hit = 0; hit < 4; ++hit) w.hitBoss();
        else
            GameStateController::instance()->OnGameOver();
        w.stage.runFor(1.0);
        EXPECT_EQ(GameStateController::instance()->gameOverScoreText->text, c.text) << c.language;
    }
}

// The boss world keeps no best time: the line that holds it elsewhere must not stand empty
// between the run's time and its coins, whether the boss fell or a cager shut the player in.
TEST(World1, TheGameOverPanelHasNoEmptyLineAfterAWinOrALoss) {
    for (bool beaten : {true, false}) {
        BossWorld w;
        if (beaten) {
            for (int hit = 0; hit < 4; ++hit) w.hitBoss();
        } else {
            auto cager = ObjectPool::instance()->GetObjectForType("Cager", true);
            ASSERT_TRUE(cager);
            cager->placement().setPosition(w.player().placement().position());
            cager->setActive(true);
        }
        w.stage.runFor(1.0);
        ASSERT_TRUE(GameStateController::instance()->isGameOver()) << beaten;
        EXPECT_EQ(Score::instance()->bossisdead, beaten);
        SceneObject& panel = w.named("GameOverPanel");
        ASSERT_TRUE(panel.activeSelf()) << beaten;
        // The panel's shown texts from top to bottom; a text line beside an icon counts once.
        std::vector<std::pair<float, std::string>> lines;
        for (auto& text : engine::findAll<engine::UIText>())
            if (text->object().activeInHierarchy() && text->object().parent() == &panel)
                lines.emplace_back(text->object().placement().position().y, text->text);
        std::sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first > b.first; });
        ASSERT_GE(lines.size(), 3u) << beaten;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i)
            EXPECT_NE(lines[i].second, "") << (beaten ? "won" : "lost") << ": line " << i
                                           << " at y " << lines[i].first << " is empty";
        EXPECT_NE(lines.front().second, "");
        EXPECT_NE(lines.back().second, "");
        EXPECT_EQ(testing::unexpectedWarnings(w.stage.log(), true), "");
    }
}

// The victory panel drawn as the player sees it, into the stage's temporary folder.
TEST(World1, TheVictoryPanelIsDrawnOverTheWorld) {
    BossWorld w;
    auto canvas = engine::makeOffscreenCanvas(540, 960);
    ASSERT_TRUE(canvas);
    w.stage.setScreenSize(540, 960);
    for (int hit = 0; hit < 4; ++hit) w.hitBoss();
    w.stage.runFor(1.0);
    w.stage.engine().system<engine::Renderer>().drawTo(*canvas);
    const std::filesystem::path file = w.stage.tempFolder() / "world1_victory.png";
    EXPECT_TRUE(engine::savePng(*canvas, file.string()));
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    if (const char* keep = std::getenv("REDRUN_KEEP_SHOTS"))
        std::filesystem::copy_file(file, std::filesystem::path(keep) / "world1_victory.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace world1_test
}  // namespace game

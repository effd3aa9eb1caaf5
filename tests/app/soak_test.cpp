// The soak's restart loop on the real world 0: a game over is reported as a run and the world
// starts again from its scene file; a run that stands still outside a game over stops it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/soak.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/local_ad_network.h"
#include "engine/testing/stage.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "tests/game/support/game_start.h"

namespace app {
namespace soak_test {
namespace {

constexpr int kWorld0Scene = 2;

// Plays frames until the soak has reported `runs` runs; false if it stopped first.
bool playUntilRuns(Soak& soak, int runs, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && soak.runs() < runs; ++i)
        if (!soak.frame()) return false;
    return soak.runs() >= runs;
}

TEST(Soak, RestartsTheWorldAfterEveryGameOverAndReportsEachRun) {
    engine::testing::Stage stage;
    // As the program's headless runs have it: no one is there to close an advert.
    engine::localAdNetwork()->setFill(engine::LocalAdNetwork::Fill::None);
    game::testing::startGameIn(stage, kWorld0Scene);
    std::ostringstream out;
    Soak soak(stage.engine(), out);
    const std::size_t startObjects = stage.engine().objectCount();

    for (int run = 1; run <= 3; ++run) {
        engine::Ref<game::GameStateController> before = game::GameStateController::instance();
        stage.runFor(run);  // the score rises, so each run's line differs
        before->OnGameOver();
        ASSERT_TRUE(playUntilRuns(soak, run)) << out.str();
        // A fresh run of the same world: a new controller, playing, nothing left behind.
        EXPECT_FALSE(before);  // the ended run's controller is gone with its scene
        auto after = game::GameStateController::instance();
        ASSERT_TRUE(after);
        EXPECT_FALSE(after->isGameOver());
        EXPECT_EQ(stage.engine().scenes().currentBuildIndex(), kWorld0Scene);
        EXPECT_EQ(soak.footprint().objectsLastRunStart, startObjects);
        ASSERT_TRUE(soak.frame());  // the new run begins: time runs again
        EXPECT_EQ(stage.clock().timeScale(), 1);
    }
    soak.writeSummary(false);

    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u) << out.str();
    double lastSeconds = 0;
    for (int run = 1; run <= 3; ++run) {
        const auto& line = lines[std::size_t(run - 1)];
        EXPECT_EQ(line["run"], run);
        EXPECT_EQ(line["scene"], kWorld0Scene);
        EXPECT_EQ(line["ended"], "died");
        EXPECT_GE(line["score"].get<int>(), run);
        EXPECT_GT(line["seconds"].get<double>(), lastSeconds);
        EXPECT_GT(line["rss_kb"].get<std::size_t>(), 0u);
        lastSeconds = line["seconds"];
    }
    const auto& summary = lines.back();
    EXPECT_EQ(summary["runs"], 3);
    EXPECT_EQ(summary["stuck"], false);
    EXPECT_EQ(summary["ended"], "running");
    EXPECT_EQ(summary["objects_start"], startObjects);
    EXPECT_EQ(summary["objects_last_run_start"], startObjects);
    EXPECT_GE(summary["objects_max"].get<std::size_t>(), startObjects);
    EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
}

TEST(Soak, APausedRunStopsItAfterASecondOfFrames) {
    engine::testing::Stage stage;
    game::testing::startGameIn(stage, kWorld0Scene);
    std::ostringstream out;
    Soak soak(stage.engine(), out);
    ASSERT_TRUE(soak.frame());
    game::GameStateController::instance()->OnPause();
    int frames = 0;
    while (soak.frame()) ASSERT_LT(++frames, 120);
    EXPECT_GE(frames, 55);  // a second of frames at 60 a second, not the first still frame
    EXPECT_EQ(soak.runs(), 0);
}

}  // namespace
}  // namespace soak_test
}  // namespace app

// Scene loads by build index: what goes, what stays, in which order the new scene starts.
#include <gtest/gtest.h>

#include "engine/scene/registry.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "tests/engine/support/recorder.h"

namespace engine::testing {
namespace scene_load_test {
namespace {

Journal* gJournal = nullptr;

// A recorder whose label comes from the scene file and which writes into the test's journal.
class FileRecorder : public Recorder {
public:
    static void describe(Settings<FileRecorder>& s) { s.field("label", &FileRecorder::label); }
    FileRecorder() { journal = gJournal; }
};

struct LoadRig {
    Journal journal;
    Stage stage;

    LoadRig() {
        gJournal = &journal;
        registerComponent<FileRecorder>("FileRecorder");
        auto a = stage.writeFile("a.json", R"({"objects": [
            {"name": "A1", "components": [{"component": "FileRecorder", "label": "a1"}]},
            {"name": "Kept", "components": [{"component": "FileRecorder", "label": "kept"}]}]})");
        auto b = stage.writeFile("b.json", R"({"objects": [
            {"name": "B1", "components": [{"component": "FileRecorder", "label": "b1"}],
             "children": [{"name": "B2", "components": [{"component": "FileRecorder", "label": "b2"}]}]},
            {"name": "B3", "active": false, "components": [{"component": "FileRecorder", "label": "b3"}]},
            {"name": "B4", "components": [{"component": "FileRecorder", "label": "b4"}]}]})");
        stage.engine().scenes().setBuildList({a, b});
        EXPECT_TRUE(stage.engine().scenes().loadNow(0));
        keepAcrossLoads(kept());
    }
    SceneObject& kept() {
        for (auto& r : stage.engine().findAll<FileRecorder>())
            if (r->label == "kept") return r->object();
        throw std::logic_error("no kept object");
    }
    ~LoadRig() { gJournal = nullptr; }
};

TEST(SceneLoad, ReplacesTheSceneAtTheEndOfTheFrameAndStartsTheNewOneInFileOrder) {
    LoadRig rig;
    rig.stage.frame();
    rig.journal.clear();

    rig.stage.engine().scenes().load(1);
    rig.journal.push_back("|");  // the load waits for the end of the frame
    rig.stage.frame();
    rig.journal.push_back("|");
    rig.stage.frame();

    EXPECT_EQ(rig.journal, (Journal{"|", "a1.frame", "kept.frame",
                                    // end of frame: the old scene goes, the kept object stays
                                    "a1.disable", "a1.destroy",
                                    // the new scene, parents before children, inactive skipped
                                    "b1.create", "b1.enable", "b2.create", "b2.enable", "b4.create",
                                    "b4.enable", "|",
                                    // its onBegin before its first frame, in the same order
                                    "b1.begin", "b2.begin", "b4.begin", "kept.frame", "b1.frame",
                                    "b2.frame", "b4.frame"}));
    EXPECT_EQ(rig.stage.engine().scenes().currentBuildIndex(), 1);
}

// Asks for a background load from inside a frame, as a menu button would.
class BackgroundLoader : public Component {
public:
    std::shared_ptr<const SceneLoad> progress;

protected:
    void onFrame() override {
        if (!progress) progress = engine().scenes().loadInBackground(1);
    }
};

TEST(SceneLoad, ABackgroundLoadLeavesTheOldSceneRunningUntilItIsDone) {
    LoadRig rig;
    auto& loader = rig.kept().addComponent<BackgroundLoader>();
    rig.stage.frame();  // the request
    EXPECT_FALSE(loader.progress->isDone());
    rig.journal.clear();

    rig.stage.frame();  // the old scene runs this whole frame; the switch is at its end
    EXPECT_EQ(rig.journal.front(), "a1.frame");
    EXPECT_TRUE(loader.progress->isDone());
    EXPECT_FALSE(loader.progress->failed());
    EXPECT_EQ(rig.stage.engine().scenes().currentBuildIndex(), 1);
    EXPECT_EQ(rig.stage.engine().findAll<FileRecorder>().size(), 4u);  // kept, b1, b2, b4
}

TEST(SceneLoad, ARefusedSceneLeavesTheRunningOneInPlace) {
    LoadRig rig;
    auto broken = rig.stage.writeFile("broken.json", R"({"objects": [{"name": 3}]})");
    EXPECT_FALSE(rig.stage.engine().scenes().loadFileNow(broken, 2));
    EXPECT_EQ(rig.stage.engine().scenes().currentBuildIndex(), 0);
    EXPECT_EQ(rig.stage.engine().findAll<FileRecorder>().size(), 2u);
    EXPECT_EQ(rig.stage.log().count(LogLevel::Error, "broken.json"), 1);
    rig.stage.log().expect(LogLevel::Error, "broken.json");
}

}  // namespace
}  // namespace scene_load_test
}  // namespace engine::testing

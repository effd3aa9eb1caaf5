// The lifecycle's subtler promises: onBegin before a first contact, scene records that go
// with their scene, routines that keep to their own engine's clock.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "tests/engine/support/recorder.h"

namespace engine::testing {
namespace lifecycle_test {
namespace {

class BeginAndContact : public Component {
public:
    Journal* journal = nullptr;

protected:
    void onBegin() override { journal->push_back("begin"); }
    void onFrame() override { journal->push_back("frame"); }
    void onContact(Collider2D&) override { journal->push_back("contact"); }
};

class ActivateInFrame : public Component {
public:
    Ref<SceneObject> target;

protected:
    void onFrame() override {
        if (target && !target->activeSelf()) target->setActive(true);
    }
};

TEST(Lifecycle, AnObjectActivatedDuringAFrameBeginsBeforeItsFirstContact) {
    Stage::Options options;
    options.frameStep = kPhysicsStep;  // one physics step a frame
    Stage stage(options);
    auto& hazard = stage.createObject("Hazard");
    hazard.addComponent<CircleCollider2D>().isTrigger = true;

    Journal journal;
    auto& enemy = stage.createObject("Enemy");  // made on top of the hazard
    enemy.setActive(false);
    enemy.addComponent<CircleCollider2D>();
    enemy.addComponent<BeginAndContact>().journal = &journal;
    // The spawner comes first, so the enemy is live before its own onFrame would run.
    auto& spawner = stage.createObject("Spawner");
    spawner.addComponent<ActivateInFrame>().target = &enemy;

    stage.frame();  // the spawner activates the enemy during the frame pass
    EXPECT_TRUE(journal.empty());
    stage.frame();  // physics comes before the begin pass
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "begin");
    EXPECT_EQ(journal[1], "contact");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "begin"), 1);
    EXPECT_EQ(stage.engine().system<PhysicsWorld>().contactsThisFrame(), 1);
}

TEST(Lifecycle, SceneRecordsGoWithTheirScene) {
    Stage stage;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(stage.loadSceneText(R"({"objects": [{"name": "Thing"}]})", i));
        stage.frame();
    }
    // The current scene and the one kept across loads; nothing of the four before.
    EXPECT_EQ(stage.engine().objects().sceneRecordCount(), 2u);
    EXPECT_EQ(stage.engine().currentScene().buildIndex, 4);
    EXPECT_EQ(stage.engine().objectCount(), 1u);
}

class WaitsThenNotes : public Component {
public:
    std::vector<double> woke;
    Routine waitTwice() {
        co_await wait(0.5);
        woke.push_back(engine().clock().time());
        co_await wait(0.5);
        woke.push_back(engine().clock().time());
    }

protected:
    void onCreate() override { startRoutine(waitTwice()); }
};

TEST(Lifecycle, RoutinesWaitOnTheirOwnEnginesClock) {
    Stage stage;
    auto& waiter = stage.createWith<WaitsThenNotes>("Waiter");
    stage.runFor(0.25);
    {
        // Another engine is current meanwhile (a tool, a test's second world) and its clock
        // is far ahead: the routine keeps to the clock of the engine it runs in.
        Engine other;
        other.clock().advance(100);
        stage.runFor(1.0);
    }
    ASSERT_EQ(waiter.woke.size(), 2u);
    EXPECT_NEAR(waiter.woke[0], 0.5, 0.02);
    EXPECT_NEAR(waiter.woke[1], 1.0, 0.02);
}

}  // namespace
}  // namespace lifecycle_test
}  // namespace engine::testing

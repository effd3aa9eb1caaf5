// Single-instance lookups and persistent objects, on the engine's real lookups and handles.
#include <gtest/gtest.h>

#include "engine/testing/stage.h"
#include "game/core/persistent_object.h"
#include "game/core/singleton.h"

namespace game {
namespace {

using engine::testing::Stage;

class Probe : public Singleton<Probe> {
public:
    int created = 0;

protected:
    void onCreate() override {
        Singleton<Probe>::onCreate();
        ++created;
    }
};

class Other : public Singleton<Other> {};

TEST(Singleton, TwoCopiesRegisterTheFirstFound) {
    Stage stage;
    auto& first = stage.createWith<Probe>("A");
    auto& second = stage.createWith<Probe>("B");
    EXPECT_EQ(Probe::instance(), &first);
    EXPECT_TRUE(first.object().activeSelf());
    EXPECT_TRUE(second.object().activeSelf());  // neither copy is removed
    EXPECT_EQ(stage.engine().findAll<Probe>().size(), 2u);
}

TEST(Singleton, ALookupWithNoCopyCreatesExactlyOneNamedAfterTheClass) {
    engine::registerComponent<Probe>("Probe");
    Stage stage;
    EXPECT_TRUE(Probe::IsDestroyed());
    Probe* made = Probe::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object().name(), "Probe");
    EXPECT_EQ(made->created, 1);
    EXPECT_EQ(Probe::instance(), made);
    EXPECT_EQ(stage.engine().objectCount(), 1u);
    EXPECT_FALSE(Probe::IsDestroyed());
    EXPECT_TRUE(Other::IsDestroyed());  // classes never share their state
}

TEST(Singleton, AfterDisableTheStaleCopyIsReturnedUntilANewOneIsCreated) {
    Stage stage;
    auto& first = stage.createWith<Probe>("A");
    auto& spare = stage.createWith<Probe>("B");
    first.setEnabled(false);
    stage.engine().destroyNow(first.object());
    // Quitting: no search, although B is there; the stale copy reads none.
    EXPECT_EQ(Probe::instance(), nullptr);
    EXPECT_EQ(stage.engine().objectCount(), 1u);
    stage.createWith<Probe>("C");  // a new copy registers the first found and clears quitting
    EXPECT_EQ(Probe::instance(), &spare);
}

TEST(Singleton, AfterQuitTheLookupGivesNoneAndCreatesNothing) {
    Stage stage;
    stage.createWith<Probe>("A");
    stage.engine().quit();
    EXPECT_EQ(Probe::instance(), nullptr);
    EXPECT_EQ(stage.engine().objectCount(), 0u);
}

TEST(PersistentObject, TheSmallerIdKeepsItsObjectTheOtherGoesAtOnce) {
    engine::registerComponent<PersistentObject>("PersistentObject");
    Stage stage;
    auto& first = stage.createObject("Music");
    first.setTag("Music");
    first.addComponent<PersistentObject>();
    auto& second = stage.createObject("Music");
    second.setTag("Music");
    engine::Ref<engine::SceneObject> secondRef(&second);
    second.addComponent<PersistentObject>();
    EXPECT_FALSE(secondRef);  // destroyed within the call
    EXPECT_TRUE(first.activeSelf());

    // The survivor outlives a scene load.
    stage.loadSceneText(R"({"objects": [{"name": "Other"}]})", 1);
    EXPECT_TRUE(stage.engine().findObjectWithTag("Music"));
}

}  // namespace
}  // namespace game

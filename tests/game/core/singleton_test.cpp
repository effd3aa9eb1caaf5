// Single-instance lookups and persistent objects, on the engine's real lookups and handles.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/testing/stage.h"
#include "game/core/persistent_object.h"
#include "game/core/singleton.h"

namespace game {
namespace singleton_test {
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

// Asks for the probe in one teardown hook and uses what it gets, as the game's callers do.
class Asker : public engine::Component {
public:
    std::string askIn;

protected:
    void onDisable() override { ask("onDisable"); }
    void onDestroy() override { ask("onDestroy"); }
    void onQuit() override { ask("onQuit"); }

private:
    void ask(std::string_view hook) {
        if (hook == askIn) ++Probe::instance()->created;
    }
};

// Notes every teardown hook it gets.
class Witness : public engine::Component {
public:
    std::vector<std::string>* seen = nullptr;

protected:
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void onQuit() override { note("onQuit"); }

private:
    void note(const char* hook) { seen->push_back(object().name() + "." + hook); }
};

TEST(Singleton, TwoCopiesRegisterTheFirstFound) {
    Stage stage;
    auto& first = stage.createWith<Probe>("A");
    auto& second = stage.createWith<Probe>("B");
    EXPECT_EQ(Probe::instance().get(), &first);
    EXPECT_TRUE(first.object().activeSelf());
    EXPECT_TRUE(second.object().activeSelf());  // neither copy is removed
    EXPECT_EQ(stage.engine().findAll<Probe>().size(), 2u);
}

TEST(Singleton, ALookupWithNoCopyCreatesExactlyOneNamedAfterTheClass) {
    engine::registerComponent<Probe>("Probe");
    Stage stage;
    EXPECT_TRUE(Probe::IsDestroyed());
    Probe* made = Probe::instance().get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object().name(), "Probe");
    EXPECT_EQ(made->created, 1);
    EXPECT_EQ(Probe::instance().get(), made);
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
    EXPECT_FALSE(Probe::instance());
    EXPECT_EQ(stage.engine().objectCount(), 1u);
    stage.createWith<Probe>("C");  // a new copy registers the first found and clears quitting
    EXPECT_EQ(Probe::instance().get(), &spare);
}

TEST(Singleton, AfterQuitTheLookupGivesNoneAndCreatesNothing) {
    Stage stage;
    stage.createWith<Probe>("A");
    stage.engine().quit();
    EXPECT_FALSE(Probe::instance());
    EXPECT_EQ(stage.engine().objectCount(), 0u);
}

// The probe goes first, so the asker's lookup meets a quitting class with no copy left: the
// use fails inside the hook boundary and the teardown goes on.
TEST(Singleton, AUseOfTheInstanceDuringTeardownFailsAsAHookAndTheTeardownGoesOn) {
    struct Case {
        const char* hook;
        bool atQuit;
    };
    for (const Case& c :
         {Case{"onDisable", false}, Case{"onDestroy", false}, Case{"onQuit", true}}) {
        SCOPED_TRACE(c.hook);
        std::vector<std::string> seen;
        Stage stage;
        stage.log().expect(engine::LogLevel::Error, std::string("Asker.") + c.hook +
                                                        " failed on Asking: Ref<Probe> reads none");
        stage.createWith<Probe>("Keeper");
        engine::SceneObject& asking = stage.createObject("Asking");
        asking.addComponent<Asker>().askIn = c.hook;
        asking.addComponent<Witness>().seen = &seen;  // after the asker, on its object
        stage.createWith<Witness>("Later").seen = &seen;

        if (c.atQuit)
            stage.engine().quit();
        else
            ASSERT_TRUE(stage.loadSceneText(R"({"objects": [{"name": "Next"}]})", 1));

        EXPECT_EQ(stage.log().count(
                      engine::LogLevel::Error,
                      std::string("Asker.") + c.hook + " failed on Asking: Ref<Probe> reads none"),
                  1);
        EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 1);
        const std::vector<std::string> expected =
            c.atQuit ? std::vector<std::string>{"Asking.onQuit",    "Later.onQuit",
                                                "Asking.onDisable", "Asking.onDestroy",
                                                "Later.onDisable",  "Later.onDestroy"}
                     : std::vector<std::string>{"Asking.onDisable", "Asking.onDestroy",
                                                "Later.onDisable", "Later.onDestroy"};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(stage.engine().objectCount(), c.atQuit ? 0u : 1u);
    }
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
}  // namespace singleton_test
}  // namespace game

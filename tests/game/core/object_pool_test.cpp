// The object pool over real template files and a real scene file: hand-out order, growth,
// give-back, the failure messages, and the two components that give objects back on their own.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "game/core/pool_after_time.h"
#include "game/game.h"

namespace game {
namespace object_pool_test {
namespace {

using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using engine::Vec3;
using engine::testing::Stage;

// A scene file with a camera and a pool (at (4, 5), so that world and local positions differ
// under it) whose items are given as JSON, over the template files below.
struct PoolRig {
    Stage stage;
    explicit PoolRig(const std::string& items, Stage::Options options = {}) : stage(options) {
        registerComponents();
        stage.writeFile("templates/Enemy.json", R"({"name": "Enemy", "tag": "EnemiesTag"})");
        stage.writeFile("templates/Spark.json", R"({"name": "Spark", "components": [
            {"component": "PoolAfterTime", "timeInSeconds": 0.5}]})");
        stage.writeFile("templates/Bullet.json", R"({"name": "Bullet", "components": [
            {"component": "BoundsCheck"}, {"component": "PoolObjectOutOfBounds"}]})");
        stage.engine().templates().setFolder(stage.tempFolder() / "templates");
        EXPECT_TRUE(stage.loadSceneText(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
             "components": [{"component": "Camera", "orthographicSize": 5}]},
            {"name": "Pool", "position": [4, 5, 0],
             "components": [{"component": "ObjectPool", "ObjectPoolItems": )" +
                                        items + "}]}]}"));
    }
    ObjectPool& pool() { return *ObjectPool::instance(); }
    SceneObject& container() { return pool().object(); }
    Ref<SceneObject> take(const std::string& name) { return pool().GetObjectForType(name, false); }
};

TEST(ObjectPool, HandsOutFirstInFirstOutAndGrowsWhenEmpty) {
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Enemy"}, "BufferAmount": 3}])");
    // Before the pool's first frame: the request initialises it and takes the first copy made.
    Ref<SceneObject> a = rig.take("Enemy");
    ASSERT_TRUE(a);
    ASSERT_EQ(rig.container().children().size(), 2u);
    Ref<SceneObject> b = rig.take("Enemy");
    Ref<SceneObject> c = rig.take("Enemy");
    ASSERT_TRUE(b && c);
    EXPECT_LT(a->instanceId(), b->instanceId());  // in the order they were made
    EXPECT_LT(b->instanceId(), c->instanceId());
    for (const Ref<SceneObject>& o : {a, b, c}) {
        EXPECT_EQ(o->name(), "Enemy");
        EXPECT_EQ(o->tag(), "EnemiesTag");
        EXPECT_EQ(o->parent(), nullptr);
        EXPECT_FALSE(o->activeSelf());  // the caller activates it
    }
    EXPECT_TRUE(rig.container().children().empty());

    // An empty list makes a new copy, named exactly like the template and active like it.
    Ref<SceneObject> d = rig.take("Enemy");
    ASSERT_TRUE(d);
    EXPECT_GT(d->instanceId(), c->instanceId());
    EXPECT_EQ(d->name(), "Enemy");
    EXPECT_TRUE(d->activeSelf());
    EXPECT_TRUE(rig.pool().pooledObjects[0].empty());  // not listed until given back

    // Given back: inactive, under the pool, where it was in the world.
    const Vec3 where[] = {{1, 2, 0}, {-3, 0.5f, 0}, {0, -7, 0}, {2.5f, 2.5f, 0}};
    const Ref<SceneObject> order[] = {c, a, d, b};
    for (int i = 0; i < 4; ++i) {
        order[i]->setActive(true);
        order[i]->placement().setPosition(where[i]);
        rig.pool().PoolObject(*order[i]);
        EXPECT_FALSE(order[i]->activeSelf());
        EXPECT_EQ(order[i]->parent(), &rig.container());
        EXPECT_EQ(order[i]->placement().position(), where[i]);
    }
    EXPECT_EQ(ObjectPool::pooledCount(), 4);

    // Handed out again in the order given back. Its local values under the pool become its
    // world ones: (1, 2) under a pool at (4, 5) comes out at (-3, -3).
    EXPECT_EQ(rig.take("Enemy"), c);
    EXPECT_EQ(c->placement().position(), Vec3(-3, -3, 0));
    EXPECT_EQ(rig.take("Enemy"), a);
    EXPECT_EQ(ObjectPool::pooledCount(), 2);
    EXPECT_EQ(rig.stage.log().count(LogLevel::Warning) + rig.stage.log().count(LogLevel::Error), 0);
}

TEST(ObjectPool, FillsItsListsAtItsFirstFrame) {
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Enemy"}, "BufferAmount": 2},
                    {"ObjectPrefab": {"template": "Spark"}, "BufferAmount": 1}])");
    EXPECT_EQ(ObjectPool::pooledCount(), 0);
    rig.stage.frame();
    EXPECT_EQ(ObjectPool::pooledCount(), 3);
    ASSERT_EQ(rig.pool().pooledObjects.size(), 2u);
    EXPECT_EQ(rig.pool().pooledObjects[0].size(), 2u);
    EXPECT_EQ(rig.pool().pooledObjects[1].size(), 1u);
    for (SceneObject* o : rig.container().children()) EXPECT_FALSE(o->activeSelf());
    rig.stage.frame();  // once only
    EXPECT_EQ(rig.container().children().size(), 3u);
}

TEST(ObjectPool, NoBufferMakesNoCopiesAndOnlyPooledRequestsGetNone) {
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Enemy"}, "BufferAmount": 0},
                    {"ObjectPrefab": {"template": "Spark"}, "BufferAmount": 0}])");
    rig.stage.frame();
    EXPECT_EQ(ObjectPool::pooledCount(), 0);
    EXPECT_FALSE(rig.pool().GetObjectForType("Enemy", true));
    EXPECT_EQ(rig.stage.log().count(LogLevel::Info, "No object of type Enemy found"), 1);
    Ref<SceneObject> made = rig.take("Spark");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "Spark");
}

TEST(ObjectPool, TwoItemsOfOneNameShareTheFirstList) {
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Enemy"}, "BufferAmount": 1},
                    {"ObjectPrefab": {"template": "Enemy"}, "BufferAmount": 2}])");
    rig.stage.frame();
    EXPECT_EQ(rig.pool().pooledObjects[0].size(), 3u);  // the second item's copies too
    EXPECT_TRUE(rig.pool().pooledObjects[1].empty());
    Ref<SceneObject> taken = rig.take("Enemy");
    rig.pool().PoolObject(*taken);
    EXPECT_EQ(rig.pool().pooledObjects[0].size(), 3u);
    EXPECT_TRUE(rig.pool().pooledObjects[1].empty());
}

TEST(ObjectPool, UnknownNamesAreLoggedAndChangeNothing) {
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Enemy"}, "BufferAmount": 1}])");
    rig.stage.frame();
    std::size_t objects = rig.stage.engine().objectCount();

    EXPECT_FALSE(rig.take("enemy"));  // names compare exactly
    EXPECT_EQ(rig.stage.log().texts(LogLevel::Info),
              std::vector<std::string>{"No object of type enemy found"});
    EXPECT_EQ(rig.stage.engine().objectCount(), objects);

    SceneObject& holder = rig.stage.createObject("Holder");
    SceneObject& stranger = rig.stage.createObject("Stranger");
    stranger.setParent(&holder);
    rig.pool().PoolObject(stranger);
    rig.stage.log().expect(LogLevel::Warning, "Object not pooled: Stranger");
    EXPECT_EQ(rig.stage.log().texts(LogLevel::Warning),
              std::vector<std::string>{"Object not pooled: Stranger"});
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_EQ(stranger.parent(), &holder);

    // An object that bears a template's name is taken in, wherever it came from.
    SceneObject& lookalike = rig.stage.createObject("Enemy");
    rig.pool().PoolObject(lookalike);
    EXPECT_EQ(lookalike.parent(), &rig.container());
    EXPECT_EQ(rig.pool().pooledObjects[0].back(), Ref<SceneObject>(lookalike));
}

TEST(ObjectPool, AGiveBackBeforeTheFirstFrameQueuesBehindTheMadeCopies) {
    // The first item names no template: skipped with a warning. The second makes one copy.
    PoolRig rig(R"([{"BufferAmount": 2}, {"ObjectPrefab": {"template": "Enemy"}}])");
    SceneObject& early = rig.stage.createObject("Enemy");
    rig.pool().PoolObject(early);
    rig.stage.log().expect(LogLevel::Warning, "Pool item 0 names no template");
    EXPECT_EQ(rig.stage.log().texts(LogLevel::Warning),
              std::vector<std::string>{"Pool item 0 names no template"});
    ASSERT_EQ(rig.pool().pooledObjects[1].size(), 2u);
    EXPECT_EQ(rig.pool().pooledObjects[1].back(), Ref<SceneObject>(early));
    rig.stage.frame();  // initialised already: nothing more is made
    EXPECT_EQ(ObjectPool::pooledCount(), 2);
}

TEST(ObjectPool, AFreeCopyDestroyedMeanwhileIsSkipped) {
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Enemy"}, "BufferAmount": 3}])");
    rig.stage.frame();
    Ref<SceneObject> first(rig.container().child(0));
    Ref<SceneObject> second(rig.container().child(1));
    Ref<SceneObject> third(rig.container().child(2));
    rig.stage.engine().destroyNow(*first);
    EXPECT_EQ(ObjectPool::pooledCount(), 2);  // a dead entry is not counted

    EXPECT_EQ(rig.take("Enemy"), second);
    EXPECT_EQ(rig.pool().pooledObjects[0].size(), 1u);  // the dead entry was dropped
    rig.stage.engine().destroyNow(*third);
    Ref<SceneObject> made = rig.take("Enemy");  // nothing alive left: a new copy
    ASSERT_TRUE(made);
    EXPECT_NE(made, third);
    EXPECT_TRUE(made->activeSelf());
    EXPECT_FALSE(rig.pool().GetObjectForType("Enemy", true));
}

TEST(ObjectPool, CountsNothingWithoutAPoolAndMakesNone) {
    Stage stage;
    registerComponents();
    EXPECT_EQ(ObjectPool::pooledCount(), 0);
    EXPECT_EQ(stage.engine().objectCount(), 0u);
}

Stage::Options quarterSecondFrames() {
    Stage::Options options;
    options.frameStep = 0.25f;
    return options;
}

TEST(PoolAfterTime, GivesBackAfterItsTimeOfGameTimeCountedFromEachEnable) {
    struct Case {
        float seconds;
        int framesToPool;  // frames of 0.25 s
    };
    for (Case c : {Case{0, 1}, Case{0.5f, 2}, Case{0.6f, 3}}) {
        SCOPED_TRACE(c.seconds);
        PoolRig rig(R"([{"ObjectPrefab": {"template": "Spark"}, "BufferAmount": 1}])",
                    quarterSecondFrames());
        Ref<SceneObject> spark = rig.take("Spark");
        spark->findComponent<PoolAfterTime>()->timeInSeconds = c.seconds;
        spark->setActive(true);
        rig.stage.frames(c.framesToPool - 1);
        EXPECT_TRUE(spark->activeSelf());
        rig.stage.frame();
        EXPECT_FALSE(spark->activeSelf());
        EXPECT_EQ(spark->parent(), &rig.container());
    }

    // Re-enabling restarts the whole countdown; a stopped clock stops it.
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Spark"}, "BufferAmount": 1}])",
                quarterSecondFrames());
    Ref<SceneObject> spark = rig.take("Spark");
    spark->setActive(true);
    rig.stage.frame();  // 0.25 s left
    spark->setActive(false);
    spark->setActive(true);
    rig.stage.frame();
    EXPECT_TRUE(spark->activeSelf());
    rig.stage.clock().setTimeScale(0);
    rig.stage.frames(10);
    EXPECT_TRUE(spark->activeSelf());
    rig.stage.clock().setTimeScale(1);
    rig.stage.frame();
    EXPECT_FALSE(spark->activeSelf());
}

TEST(PoolObjectOutOfBounds, GivesBackOnlyAfterTheObjectWasInsideAndLeft) {
    PoolRig rig(R"([{"ObjectPrefab": {"template": "Bullet"}, "BufferAmount": 1}])");
    auto launch = [&](Vec3 at) {
        Ref<SceneObject> bullet = rig.take("Bullet");
        bullet->placement().setPosition(at);
        bullet->setActive(true);
        return bullet;
    };
    // Spawned above the view, it moves down through it and out at the bottom.
    Ref<SceneObject> bullet = launch({0, 8, 0});
    for (float y : {8.0f, 7.0f}) {
        bullet->placement().setPosition({0, y, 0});
        rig.stage.frame();
        EXPECT_TRUE(bullet->activeSelf()) << "outside before entering, at y = " << y;
    }
    for (float y : {5.0f, 0.0f, -5.9f}) {
        bullet->placement().setPosition({0, y, 0});
        rig.stage.frame();
        EXPECT_TRUE(bullet->activeSelf()) << "inside, at y = " << y;
    }
    bullet->placement().setPosition({0, -6.5f, 0});
    rig.stage.frame();
    EXPECT_FALSE(bullet->activeSelf());
    EXPECT_EQ(bullet->parent(), &rig.container());

    // Used again, it starts afresh: outside at first is not "left".
    EXPECT_EQ(launch({0, 9, 0}), bullet);
    rig.stage.frames(3);
    EXPECT_TRUE(bullet->activeSelf());

    // One that never comes into view is never given back.
    for (float x = 5; x < 40; x += 5) {
        bullet->placement().setPosition({x, 9, 0});
        rig.stage.frame();
    }
    EXPECT_TRUE(bullet->activeSelf());
    EXPECT_EQ(bullet->parent(), nullptr);
}

}  // namespace
}  // namespace object_pool_test
}  // namespace game

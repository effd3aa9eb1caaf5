#pragma once
// A run scene from its real file, without its spawners, so that the launchers and projectiles
// under test are the shipped templates taken from the scene's own pool: world 0 holds the
// single launcher and its aimed projectile, world 2 the ring launcher and its projectiles too.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "tests/game/support/game_start.h"

namespace game::testing {

struct LauncherRig {
    engine::testing::Stage stage;
    explicit LauncherRig(int buildIndex = kWorld0, std::uint64_t seed = 1) : stage(options(seed)) {
        startQuietGameIn(stage, buildIndex);
        stage.frame();
    }
    static engine::testing::Stage::Options options(std::uint64_t seed) {
        engine::testing::Stage::Options o;
        o.seed = seed;
        return o;
    }
    // A pooled copy at `at`, activated, or left inactive for the test to set up first (a new
    // copy comes in its template's active state).
    engine::SceneObject& take(const std::string& name, engine::Vec3 at, bool activate = true) {
        engine::Ref<engine::SceneObject> o = ObjectPool::instance()->GetObjectForType(name, false);
        EXPECT_TRUE(o);
        o->placement().setPosition(at);
        o->setActive(activate);
        return *o;
    }
    void giveBack(engine::SceneObject& o) { ObjectPool::instance()->PoolObject(o); }
    bool pooled(engine::SceneObject& o) {
        return !o.activeSelf() && o.parent() == &ObjectPool::instance()->object();
    }
    engine::Ref<engine::SceneObject> player() { return stage.engine().findObjectWithTag("Player"); }
    // Sounds playing now, the scene's music among them.
    int voices() { return stage.engine().system<engine::Mixer>().voiceCount(); }
};

}  // namespace game::testing

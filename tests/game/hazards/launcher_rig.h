#pragma once
// The real world-0 scene with small launcher and projectile templates added to its pool:
// "Blade" flies in a set direction, "Aimed" towards the player, "Launcher" sends one Aimed and
// "Ring" a ring of Blades. Every one grows at speed 2 (half a second).
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"
#include "game/core/object_pool.h"
#include "tests/game/support/game_start.h"

namespace game::testing {

inline const char* kGrowing = R"("components": [
    {"component": "SpriteRenderer", "sprite": {"sprite": "Enemy/Mace"}},
    {"component": "ScaleToScreenSize", "multiplyBy": [0.1, 0.1]},
    {"component": "Scale", "scaleSpeed": 2})";

struct LauncherRig {
    engine::testing::Stage stage;
    LauncherRig() {
        startQuietGameIn(stage, 2);
        auto projectile = [&](const std::string& name, const std::string& force) {
            stage.writeFile("templates/" + name + ".json",
                            R"({"name": ")" + name + R"(", )" + kGrowing +
                                R"(, {"component": "RigidBody2D"}, {"component": ")" + force +
                                R"(", "scale": {"object": ")" + name +
                                R"(", "component": "Scale"}}]})");
        };
        projectile("Blade", "ApplyForceOnScaleComplete");
        projectile("Aimed", "ApplyForceTowardsPlayerOnScaleComplete");
        auto launcher = [&](const std::string& name, const std::string& component,
                            const std::string& projectileName) {
            stage.writeFile("templates/" + name + ".json",
                            R"({"name": ")" + name + R"(", )" + kGrowing + R"(, {"component": ")" +
                                component + R"(", "projectilePrefab": {"template": ")" +
                                projectileName + R"("}, "objectToPool": {"object": ")" + name +
                                R"("}, "delay": 0.5, "scaleDownSpeed": 2}]})");
        };
        launcher("Launcher", "SpawnProjectileOnScaleComplete", "Aimed");
        launcher("Ring", "Spawn360ProjectilesOnScaleComplete", "Blade");
        // The scene's own templates are all in by now.
        stage.engine().templates().setFolder(stage.tempFolder() / "templates");
        auto& items = ObjectPool::instance()->ObjectPoolItems;
        for (const char* name : {"Blade", "Aimed", "Launcher", "Ring"})
            items.push_back({stage.engine().templates().require(name), 2});
    }
    // A pooled copy at `at`, activated unless the test first sets it up.
    engine::SceneObject& take(const std::string& name, engine::Vec3 at, bool activate = true) {
        engine::Ref<engine::SceneObject> o = ObjectPool::instance()->GetObjectForType(name, false);
        EXPECT_TRUE(o);
        o->placement().setPosition(at);
        if (activate) o->setActive(true);
        return *o;
    }
    engine::Ref<engine::SceneObject> player() { return stage.engine().findObjectWithTag("Player"); }
};

}  // namespace game::testing

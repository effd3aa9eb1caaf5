#pragma once
// A headless stage with the game's components registered and a main camera as the scenes
// have it (orthographic size 5 at the origin, 10 units in front), on a 1080 × 1920 screen:
// the view runs from x = -2.8125 to 2.8125 and from y = -5 to 5.
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/stage.h"
#include "game/game.h"

namespace game::testing {

// A sprite of a known size in world units at scale 1, without a file behind it.
inline engine::Sprite spriteOfSize(engine::Vec2 size) {
    return engine::Sprite(
        std::make_shared<const engine::SpriteData>(engine::SpriteData{"Test/box", {}, size}));
}

struct ViewRig {
    engine::testing::Stage stage;
    engine::Camera* camera = nullptr;

    explicit ViewRig(engine::testing::Stage::Options options = {}) : stage(options) {
        registerComponents();
        engine::SceneObject& o = stage.createObject("Main Camera");
        o.setTag("MainCamera");
        o.placement().setPosition({0, 0, -10});
        camera = &o.addComponent<engine::Camera>();
    }
    void moveCamera(engine::Vec2 to) { camera->placement().setPosition({to.x, to.y, -10}); }

    // An object with a sprite renderer showing a sprite of `size`, at local scale `scale`.
    engine::SpriteRenderer& spriteObject(const std::string& name, engine::Vec2 size,
                                         engine::Vec2 scale = {1, 1}) {
        engine::SceneObject& o = stage.createObject(name);
        o.placement().setLocalScale({scale.x, scale.y, 1});
        auto& renderer = o.addComponent<engine::SpriteRenderer>();
        renderer.sprite = spriteOfSize(size);
        return renderer;
    }
};

}  // namespace game::testing

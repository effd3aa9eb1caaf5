// A headless frame of live objects as a run has them (a sprite, a trigger circle, a rigid
// body and the game's BoundsCheck each) beside as many pooled ones; every frame 10 go back to
// the pool and 10 come out (setActive). The objects stand on a grid, each trigger touching its
// neighbours, so the contacts per object stay the same whatever the count.
#include <cmath>
#include <string>
#include <vector>

#include "bench/probes/probe.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "game/core/bounds_check.h"
#include "game/game.h"

namespace probe {
namespace {

constexpr int kTrip = 10;  // objects into and out of the pool per frame
constexpr float kSpacing = 0.35f;

class Objects : public Workload {
public:
    explicit Objects(int live) : live_(live) {
        engine_.system<engine::Mixer>().setHeadlessCapture(false);
        engine::resources::setFolders({game::resourcesFolder()});
        auto& camera = engine_.createObject("Main Camera");
        camera.setTag("MainCamera");
        camera.addComponent<engine::Camera>();
        const int total = 2 * live;
        const int columns = int(std::ceil(std::sqrt(double(total))));
        engine::Sprite sprite = engine::resources::loadSprite("Enemy/enemy1_");
        for (int i = 0; i < total; ++i) {
            auto& o = engine_.createObject("enemy");
            o.placement().setPosition({(float(i % columns) - float(columns) / 2) * kSpacing,
                                       (float(i / columns) - float(columns) / 2) * kSpacing, 0});
            o.addComponent<engine::SpriteRenderer>().sprite = sprite;
            auto& c = o.addComponent<engine::CircleCollider2D>();
            c.radius = 0.2f;
            c.isTrigger = true;
            o.addComponent<engine::RigidBody2D>();
            o.addComponent<game::BoundsCheck>();
            if (i >= live) o.setActive(false);
            objects_.push_back(&o);
        }
    }
    void frame() override {
        const std::size_t total = objects_.size();
        for (int j = 0; j < kTrip; ++j) {
            objects_[(first_ + j) % total]->setActive(false);
            objects_[(first_ + std::size_t(live_) + j) % total]->setActive(true);
        }
        first_ = (first_ + kTrip) % total;
        engine_.frame(engine::Clock::kHeadlessStep);
    }
    std::string summary() const override {
        auto& world = engine_.system<engine::PhysicsWorld>();
        return "\"bodies\": " + std::to_string(world.bodyCount()) +
               ", \"contacts/frame\": " + std::to_string(world.contactsThisFrame()) +
               ", \"bodies made\": " + std::to_string(world.bodiesMade());
    }

private:
    mutable engine::Engine engine_;
    int live_;
    std::vector<engine::SceneObject*> objects_;
    std::size_t first_ = 0;
};

}  // namespace

std::unique_ptr<Workload> makeObjects(int live) {
    return std::make_unique<Objects>(live);
}

}  // namespace probe

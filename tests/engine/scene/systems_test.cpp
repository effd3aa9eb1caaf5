// The frame's systems come in one fixed order from the engine's start, whoever asks first.
#include <gtest/gtest.h>

#include "engine/audio/mixer.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/testing/stage.h"
#include "engine/ui/ui_input.h"

namespace engine::testing {
namespace systems_test {
namespace {

// A program's own system, added before anything else asked for a system.
class Probe : public System {
public:
    explicit Probe(Engine&) {}
    std::vector<std::string> seen;
    void beginFrame(Engine& engine) override {
        const auto& touch = engine.system<Input>().firstTouch();
        seen.push_back(touch ? std::string(enumName(touch->phase)) : "none");
    }
    void physicsStep(Engine& engine) override {
        seen.push_back("steps " + std::to_string(engine.system<PhysicsWorld>().stepsThisFrame()));
    }
};

TEST(Systems, TheFrameOrderIsFixedWhenTheEngineStarts) {
    Stage::Options options;
    options.frameStep = kPhysicsStep;  // one physics step a frame
    Stage stage(options);
    Engine& engine = stage.engine();
    auto& probe = engine.addSystem<Probe>();
    EXPECT_NE(engine.findSystem<Input>(), nullptr);
    EXPECT_NE(engine.findSystem<UiInput>(), nullptr);
    EXPECT_NE(engine.findSystem<Mixer>(), nullptr);
    EXPECT_NE(engine.findSystem<Renderer>(), nullptr);

    TouchScript script;
    script.press(0, {10, 10}).release(kPhysicsStep);
    stage.play(script);
    engine.mainThread()->post([&] { probe.seen.push_back("posted"); });
    stage.frame();
    // Posted calls first, then the input read before the program's system looks at it, and
    // the physics steps of this frame already taken when its physics share comes.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"posted", "Began", "steps 1"}));
    stage.frame();
    EXPECT_EQ(probe.seen[3], "Ended");
}

}  // namespace
}  // namespace systems_test
}  // namespace engine::testing

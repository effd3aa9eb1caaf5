#include "engine/engine.h"

#include <atomic>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template_library.h"
#include "engine/ui/ui_input.h"

namespace engine {
namespace {
Engine* currentEngine = nullptr;
}  // namespace

Engine::Engine()
    : objects_(std::make_unique<SceneObjects>(*this, routines_)),
      scenes_(std::make_unique<SceneManager>(*this)),
      templates_(std::make_unique<TemplateLibrary>(*this)) {
    previous_ = currentEngine;
    currentEngine = this;
    // The frame's systems, in the order of every phase (see engine.h).
    addBuiltIn<Input>();
    addBuiltIn<UiInput>();
    addBuiltIn<PhysicsWorld>();
    addBuiltIn<Mixer>();
    addBuiltIn<Renderer>();
}

Engine::~Engine() {
    quit();
    routines_.clear();
    objects_.reset();
    // Last made, first gone: a later one may hold on to an earlier one (a service to the screen).
    while (!systems_.empty()) systems_.pop_back();
    while (!services_.empty()) {
        // Out of the table before it goes: what it calls on its way out cannot find it.
        std::unique_ptr<HolderBase> last = std::move(services_.back().second);
        serviceAt_[services_.back().first] = nullptr;
        services_.pop_back();
        last.reset();
    }
    currentEngine = previous_;
}

std::size_t Engine::nextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Engine& Engine::current() {
    ENGINE_ASSERT(currentEngine, "no engine is running");
    return *currentEngine;
}

Engine* Engine::currentOrNull() {
    return currentEngine;
}

void Engine::frame(float realStep) {
    ENGINE_ASSERT(!inFrame_, "frame() called from inside a frame");
    inFrame_ = true;
    clock_.advance(realStep);
    mainThread_->run();
    forEachSystem(&System::beginFrame);
    forEachSystem(&System::physicsStep);
    objects_->beginPass();
    objects_->framePass();
    routines_.update();
    objects_->endOfFrame();
    scenes_->applyPending();
    objects_->freeDestroyed();
    forEachSystem(&System::endFrame);
    forEachSystem(&System::draw);
    inFrame_ = false;
}

void Engine::forEachSystem(void (System::*phase)(Engine&)) {
    for (auto& [type, s] : systems_) (s.get()->*phase)(*this);
}

void Engine::quit() {
    if (quit_) return;
    quit_ = true;
    objects_->quit();
}

}  // namespace engine

#pragma once
// An engine service with a share of each frame (touch input, physics, drawing, sound).
// Frame order: beginFrame (input) -> physicsStep -> onBegin of new components -> onFrame of
// all -> routines -> end-of-frame destroys and scene loads -> endFrame -> draw.
namespace engine {

class Engine;

class System {
public:
    virtual ~System() = default;
    virtual void beginFrame(Engine&) {}
    virtual void physicsStep(Engine&) {}
    virtual void endFrame(Engine&) {}
    virtual void draw(Engine&) {}
};

}  // namespace engine

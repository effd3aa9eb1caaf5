#pragma once
// The measured workloads of scripts/bench.sh: each figure has the engine doing a job and a
// baseline doing the same job without it (bare SDL, raw Box2D, a hand-written loop). One
// call of frame() is one frame of that job; set-up happens in the constructor.
#include <memory>
#include <string>

namespace probe {

class Workload {
public:
    virtual ~Workload() = default;
    virtual void frame() = 0;
    // What the run did, for a glance that both sides did the same work ("hits": 1234).
    virtual std::string summary() const { return {}; }
};

std::unique_ptr<Workload> makeSpritesEngine();
std::unique_ptr<Workload> makeSpritesSdl();
std::unique_ptr<Workload> makePhysicsEngine();
std::unique_ptr<Workload> makePhysicsBox2d();
std::unique_ptr<Workload> makeObjects(int live);  // as many again pooled
std::unique_ptr<Workload> makeRoutinesEngine();
std::unique_ptr<Workload> makeRoutinesHand();

}  // namespace probe

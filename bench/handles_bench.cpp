// Handle lookups and per-frame dispatch: the costs every behaviour pays each frame.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

// Times two per-frame costs over a component that only counts: reading a Ref to it, and running
// engine frames over many objects that carry one each.
class Ticker : public engine::Component {
public:
    int ticks = 0;

protected:
    void onFrame() override { ++ticks; }
};

void BM_RefDereference(benchmark::State& state) {
    engine::Engine engine;
    auto& t = engine.createObject("ticker").addComponent<Ticker>();
    engine::Ref<Ticker> ref(&t);
    for (auto _ : state) {
        // Keeps the unused lookup from being optimised away.
        benchmark::DoNotOptimize(ref.get());
    }
}
BENCHMARK(BM_RefDereference);

void BM_FrameWithObjects(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.createObject("o").addComponent<Ticker>();
    for (auto _ : state) engine.frame(1.0f / 60.0f);
    // Counts objects rather than frames, so the 100 and 1000 runs compare per object.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithObjects)->Arg(100)->Arg(1000);

}  // namespace

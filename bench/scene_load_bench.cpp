// Loading a scene file of N objects: what scene_check pays (build and discard) and what the
// game pays (read, build, tear the previous scene down, commit). Both should grow linearly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "game/game.h"

namespace {

// Groups of a parent with three children, every object with an id, a placement and a
// sprite-less renderer, the parents referring to their first child.
engine::Json sceneOf(int objects) {
    engine::Json list = engine::Json::array();
    for (int i = 0; i < objects; i += 4) {
        engine::Json kids = engine::Json::array();
        for (int k = 1; k < 4 && i + k < objects; ++k)
            kids.push_back({{"id", "o" + std::to_string(i + k)},
                            {"name", "Child"},
                            {"position", {k, 0}},
                            {"components", {{{"component", "SpriteRenderer"}}}}});
        engine::Json parent = {{"id", "o" + std::to_string(i)},
                               {"name", "Group"},
                               {"position", {0, i % 100}},
                               {"components", {{{"component", "PoolAfterTime"}, {"timeInSeconds", 1}}}},
                               {"children", kids}};
        list.push_back(parent);
    }
    return {{"objects", list}};
}

struct SceneFile {
    std::filesystem::path path;
    explicit SceneFile(int objects) {
        path = std::filesystem::temp_directory_path() /
               ("redrun-load-bench-" + std::to_string(getpid()) + "-" + std::to_string(objects) +
                ".json");
        std::ofstream(path) << sceneOf(objects).dump();
    }
    ~SceneFile() { std::filesystem::remove(path); }
};

void BM_CheckSceneFile(benchmark::State& state) {
    engine::Engine engine;
    game::registerComponents();
    engine::Json doc = sceneOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto staged = engine::buildSceneObjects(engine, doc, "bench.json");
        engine.objects().discard(staged);
        engine.objects().freeDestroyed();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckSceneFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each load replaces the one before, so the teardown of N objects is measured with it.
void BM_LoadSceneFile(benchmark::State& state) {
    engine::Engine engine;
    game::registerComponents();
    SceneFile file(static_cast<int>(state.range(0)));
    engine.scenes().setBuildList({file.path});
    if (!engine.scenes().loadNow(0)) state.SkipWithError("the scene was refused");
    for (auto _ : state) {
        engine.scenes().loadNow(0);
        engine.objects().freeDestroyed();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSceneFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

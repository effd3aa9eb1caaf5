// Fuzzes the scene and template loader. Every input is read the way a scene file is
// (readJsonFile, then buildSceneObjects) and, when it parses, added as a template document,
// against the game's own components, templates folder and resources. The loader promises to
// refuse anything wrong with a SceneFileError; any other exception, a crash or a sanitizer
// report is a finding.
//
// One engine serves every input: a scene's staged objects are discarded and freed after each
// input, so nothing of one input is seen by the next (the real templates an instance loads are
// cached, the same for every input). A template that is accepted stays in the engine for good,
// and may shadow a real template by its name, so the engine is made anew after one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_objects.h"
#include "engine/scene/template_library.h"
#include "engine/testing/stage.h"
#include "game/game.h"

namespace {

// Never deleted at exit: the engine's own statics (the handle table) may already be gone
// then. Its temporary folder is removed; the memory goes with the process.
engine::testing::Stage* stage = nullptr;

void freshStage() {
    bool first = stage == nullptr;
    delete stage;
    stage = new engine::testing::Stage();
    game::configure(stage->engine());
    if (first) {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(stage->tempFolder(), ignored);
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!stage) freshStage();
    engine::Engine& engine = stage->engine();
    stage->log().clear();

    // Through a real file, as the game reads its scenes.
    auto file =
        stage->writeFile("input.json", std::string_view(reinterpret_cast<const char*>(data), size));
    engine::Json document;
    try {
        document = engine::readJsonFile(file);
    } catch (const engine::SceneFileError&) {
        return 0;
    }

    try {
        auto staged = engine::buildSceneObjects(engine, document, file.string());
        engine.objects().discard(staged);
    } catch (const engine::SceneFileError&) {
    }
    engine.objects().freeDestroyed();

    bool added = false;
    try {
        added = static_cast<bool>(engine.templates().add(document, "input-template.json"));
    } catch (const engine::SceneFileError&) {
    }
    if (added) freshStage();
    return 0;
}

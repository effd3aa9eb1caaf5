/*
 * Resolves where the game's data lives and sets an engine up to use it. The choice between
 * installed data and the build tree is made once, on first request, and the folder functions
 * derive their paths from that one answer. configure() registers the components, hands the paths
 * to resources, templates and scenes, then adds the game's own systems.
 */
#include "game/game.h"

#include "game/run/online_play.h"
#include "game/run/run_recorder.h"
#include "game/run/watcher.h"

#include <system_error>

#include "engine/engine.h"
#include "engine/engine_components.h"
#include "engine/resources/resources.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template_library.h"
#include "game/components.h"

namespace game {

void registerComponents() {
    engine::registerEngineComponents();
    engine::ComponentRegistry& r = engine::registry();
    game::registerAudioComponents(r);
    game::registerCoreComponents(r);
    game::registerHazardsComponents(r);
    game::registerMenuComponents(r);
    game::registerPlayerComponents(r);
    game::registerRunComponents(r);
    game::registerServicesComponents(r);
}

namespace {

struct DataFolders {
    std::filesystem::path game;       // holds scenes/ and resources/
    std::filesystem::path generated;  // the sounds made by the build
};

// An installed program keeps its data beside itself (REDRUN_INSTALLED_DATA, relative to the
// program's folder); run from the build tree it has none there and reads the source tree.
const DataFolders& dataFolders() {
    static const DataFolders folders = [] {
        std::error_code ec;
        // This is the Linux link to the running binary, so the result does not depend on the
        // working directory. If it cannot be read, ec is set and the build-tree folders are used.
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            std::filesystem::path installed = program.parent_path() / REDRUN_INSTALLED_DATA;
            // Checks for the build list itself, so a folder without it does not count as
            // installed; passing ec makes a failed check read as absent instead of throwing.
            if (std::filesystem::exists(installed / "scenes" / "build.json", ec))
                return DataFolders{installed, installed / "generated"};
        }
        return DataFolders{REDRUN_GAME_DIR, REDRUN_GENERATED_RESOURCES};
    }();
    return folders;
}

}  // namespace

std::filesystem::path scenesFolder() {
    return dataFolders().game / "scenes";
}
std::filesystem::path templatesFolder() {
    return scenesFolder() / "templates";
}
std::filesystem::path buildListFile() {
    return scenesFolder() / "build.json";
}
std::filesystem::path resourcesFolder() {
    return dataFolders().game / "resources";
}
std::filesystem::path generatedResourcesFolder() {
    return dataFolders().generated;
}

void configure(engine::Engine& engine) {
    registerComponents();
    engine::resources::setFolders({resourcesFolder(), generatedResourcesFolder()});
    engine.templates().setFolder(templatesFolder());
    engine.scenes().loadBuildList(buildListFile());
    // Each system is added only if the engine has none of its kind, so configuring an engine again
    // does not double them.
    if (!engine.findSystem<RunRecorder>()) engine.addSystem<RunRecorder>();
    if (!engine.findSystem<Watcher>()) engine.addSystem<Watcher>();
    if (!engine.findSystem<OnlinePlay>()) engine.addSystem<OnlinePlay>();
}

}  // namespace game

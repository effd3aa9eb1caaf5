#include "game/game.h"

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

std::filesystem::path scenesFolder() {
    return std::filesystem::path(REDRUN_GAME_DIR) / "scenes";
}
std::filesystem::path templatesFolder() {
    return scenesFolder() / "templates";
}
std::filesystem::path buildListFile() {
    return scenesFolder() / "build.json";
}
std::filesystem::path resourcesFolder() {
    return std::filesystem::path(REDRUN_GAME_DIR) / "resources";
}
std::filesystem::path generatedResourcesFolder() {
    return REDRUN_GENERATED_RESOURCES;
}

void configure(engine::Engine& engine) {
    registerComponents();
    engine::resources::setFolders({resourcesFolder(), generatedResourcesFolder()});
    engine.templates().setFolder(templatesFolder());
    engine.scenes().loadBuildList(buildListFile());
}

}  // namespace game

#pragma once
// The game's entry points for the program, the tools and the tests.
#include <filesystem>

namespace engine {
class Engine;
}

namespace game {

// Registers every component class of the engine and the game by name (idempotent).
void registerComponents();

// Where the game's data lives: beside an installed program, else in the source and build trees.
std::filesystem::path scenesFolder();      // game/scenes
std::filesystem::path templatesFolder();   // game/scenes/templates
std::filesystem::path buildListFile();     // game/scenes/build.json
std::filesystem::path resourcesFolder();   // game/resources
std::filesystem::path generatedResourcesFolder();  // sounds made by the build

// Points the engine at the game's scenes, templates and resources.
void configure(engine::Engine& engine);

}  // namespace game

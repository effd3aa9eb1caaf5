#pragma once
// Registration of the game's component classes: one function per folder, each listing the
// folder's classes once (their names come from the classes, see engine/scene/registry.h).
namespace engine {
class ComponentRegistry;
}

namespace game {

void registerAudioComponents(engine::ComponentRegistry& registry);
void registerCoreComponents(engine::ComponentRegistry& registry);
void registerHazardsComponents(engine::ComponentRegistry& registry);
void registerMenuComponents(engine::ComponentRegistry& registry);
void registerPlayerComponents(engine::ComponentRegistry& registry);
void registerRunComponents(engine::ComponentRegistry& registry);
void registerServicesComponents(engine::ComponentRegistry& registry);

}  // namespace game

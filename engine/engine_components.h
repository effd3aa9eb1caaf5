#pragma once
// Registration of the engine's own component classes: one function per folder, each listing
// the folder's classes once (their names come from the classes, see registry.h).
namespace engine {

class ComponentRegistry;

void registerAudioComponents(ComponentRegistry& registry);
void registerPhysicsComponents(ComponentRegistry& registry);
void registerRenderComponents(ComponentRegistry& registry);
void registerUiComponents(ComponentRegistry& registry);

// All of the above, into the process-wide registry (idempotent).
void registerEngineComponents();

}  // namespace engine

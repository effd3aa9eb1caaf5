/*
 * Fetches the shared registry once and hands it to the audio, physics, render and UI functions in
 * turn.
 */
#include "engine/engine_components.h"

#include "engine/scene/registry.h"

namespace engine {

void registerEngineComponents() {
    ComponentRegistry& r = registry();
    registerAudioComponents(r);
    registerPhysicsComponents(r);
    registerRenderComponents(r);
    registerUiComponents(r);
}

}  // namespace engine

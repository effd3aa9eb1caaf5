#include "engine/engine_components.h"

#include "engine/scene/registry.h"

namespace engine {
void registerEngineComponents() {
    // Physics, drawing, interface and sound components join this list as they are built.
}
}  // namespace engine

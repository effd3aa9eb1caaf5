/*
 * Makes AudioSource known to the component registry passed in, nothing more.
 */
#include "engine/engine_components.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/registry.h"

namespace engine {

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>();
}

}  // namespace engine

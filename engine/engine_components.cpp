#include "engine/engine_components.h"

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/registry.h"

namespace engine {
void registerEngineComponents() {
    registerComponent<Camera>("Camera");
    registerComponent<SpriteRenderer>("SpriteRenderer");
    registerComponent<TrailRenderer>("TrailRenderer");
    registerComponent<LineRenderer>("LineRenderer");
    registerComponent<AudioSource>("AudioSource");
}
}  // namespace engine

/*
 * Adds the camera and the sprite, trail and line renderers to the component registry, each under
 * its own type, in one call.
 */
#include "engine/engine_components.h"

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/registry.h"

namespace engine {

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>();
    registry.add<SpriteRenderer>();
    registry.add<TrailRenderer>();
    registry.add<LineRenderer>();
}

}  // namespace engine

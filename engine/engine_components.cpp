#include "engine/engine_components.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace engine {
void registerEngineComponents() {
    registerComponent<Camera>("Camera");
    registerComponent<SpriteRenderer>("SpriteRenderer");
    registerComponent<TrailRenderer>("TrailRenderer");
    registerComponent<LineRenderer>("LineRenderer");
    registerComponent<AudioSource>("AudioSource");
    registerComponent<RigidBody2D>("RigidBody2D");
    registerComponent<CircleCollider2D>("CircleCollider2D");
    registerComponent<BoxCollider2D>("BoxCollider2D");
    registerComponent<UIText>("UIText");
    registerComponent<UIImage>("UIImage");
    registerComponent<UIButton>("UIButton");
    registerComponent<UIAnchor>("UIAnchor");
}
}  // namespace engine

#pragma once
// World-unit geometry of the camera view and of sprites, shared by the bounds checks, the
// placement helpers and the screen fitting.
//
// The view's aspect comes from the screen's pixel size, not from the camera, and nothing is
// cached: a change of orthographic size or screen size shows in the next call.
#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/settings.h"

namespace engine {
class Camera;
class SpriteRenderer;
}  // namespace engine

namespace game {

// The side of a sprite that governs a size.
enum class Side : std::int32_t { None = 0, Width = 1, Height = 2 };

// An axis-aligned box given by its centre and size.
struct Bounds {
    engine::Vec3 center;
    engine::Vec3 size;
    engine::Vec3 min() const { return center - size * 0.5f; }
    engine::Vec3 max() const { return center + size * 0.5f; }
};

struct Extensions {
    // The camera's view: centred on the camera, (W / H × 2 × size) by (2 × size), depth 0.
    static Bounds OrthographicBounds(const engine::Camera& camera);
    // The sprite's own size times its object's local scale; parents' scales do not count.
    static float Width(const engine::SpriteRenderer& spriteRenderer);
    static float Height(const engine::SpriteRenderer& spriteRenderer);
};

}  // namespace game

ENGINE_ENUM_NAMES(game::Side, {"None", game::Side::None}, {"Width", game::Side::Width},
                  {"Height", game::Side::Height});

/*
 * Fills the registry it is given with component classes of this folder, passing each as a type
 * alone because the name comes from the class itself.
 */
#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/core/bounds_check.h"
#include "game/core/object_pool.h"
#include "game/core/persistent_object.h"
#include "game/core/place_at_camera_bounds.h"
#include "game/core/pool_after_time.h"
#include "game/core/pool_object_out_of_bounds.h"
#include "game/core/scale_to_screen_size.h"
#include "game/core/scale_trail_renderer_to_sprite_width.h"
#include "game/core/set_line_renderer_sort_layer.h"

namespace game {

void registerCoreComponents(engine::ComponentRegistry& registry) {
    // add is instantiated with the class, so a component added to this list also needs its header
    // included above.
    registry.add<PersistentObject>();
    registry.add<ObjectPool>();
    registry.add<PoolAfterTime>();
    registry.add<PoolObjectOutOfBounds>();
    registry.add<BoundsCheck>();
    registry.add<PlaceAtCameraBounds>();
    registry.add<ScaleToScreenSize>();
    registry.add<ScaleTrailRendererToSpriteWidth>();
    registry.add<SetLineRendererSortLayer>();
}

}  // namespace game

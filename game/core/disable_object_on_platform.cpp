/*
 * Each onBegin passes the running platform to its own class's HidesOn and deactivates the object
 * on a match.
 */
#include "game/core/disable_object_on_platform.h"

#include "engine/scene/scene_object.h"

namespace game {

void DisableObjectOnAndroid::onBegin() {
    if (HidesOn(engine::platform::currentPlatform())) object().setActive(false);
}

void DisableObjectOnIOS::onBegin() {
    if (HidesOn(engine::platform::currentPlatform())) object().setActive(false);
}

}  // namespace game

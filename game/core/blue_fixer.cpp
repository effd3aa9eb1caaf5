/*
 * Creates the image itself, then sets the material's _Color on it.
 */
#include "game/core/blue_fixer.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_image.h"

namespace game {

void BlueFixer::onCreate() {
    object().addComponent<engine::UIImage>().setMaterialColor("_Color", engine::Color::white());
}

}  // namespace game

/*
 * Adds the four interface component types to the registry it is given, text and image before
 * button and anchor.
 */
#include "engine/engine_components.h"

#include "engine/scene/registry.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace engine {

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<UIText>();
    registry.add<UIImage>();
    registry.add<UIButton>();
    registry.add<UIAnchor>();
}

}  // namespace engine

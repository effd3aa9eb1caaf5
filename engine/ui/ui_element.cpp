#include "engine/ui/ui_element.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/scene/placement.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input.h"

namespace engine {

float canvasPixelsPerUnit(const Camera& camera) {
    return kCanvasHeight / (2.0f * std::max(camera.orthographicSize, 1e-6f));
}

Vec2 UIElement::worldSize() const {
    Vec3 scale = placement().worldScale();
    return {std::abs(size.x * scale.x), std::abs(size.y * scale.y)};
}

ScreenRect UIElement::rectPixels(const Camera& camera) const {
    Vec2 centre = camera.worldToScreenPoint(placement().position());
    Vec2 half = worldSize() * (camera.pixelsPerUnit() * 0.5f);
    return {centre - half, centre + half};
}

bool UIElement::containsScreenPoint(Vec2 pixels) const {
    Ref<Camera> camera = Camera::main();
    return camera && rectPixels(*camera).contains(pixels);
}

UIElement::Look UIElement::look(const DrawContext& context) const {
    Look out;
    const UiInput* ui = engine().findSystem<UiInput>();
    UIButton* held = ui ? ui->pressedButton().get() : nullptr;
    if (!held || !held->showsPressed()) return out;
    const SceneObject& buttonObject = held->object();
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        if (o != &buttonObject) continue;
        out.pivot = context.toPixels(buttonObject.placement().position());
        out.scale = held->pressedScale;
        if (o == &object()) out.tint = held->pressedColor;
        break;
    }
    return out;
}

}  // namespace engine

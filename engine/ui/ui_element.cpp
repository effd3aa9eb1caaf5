/*
 * Turns a widget's place and size into screen pixels and works out how a held button alters its
 * drawing. Each conversion goes through a UiView, which hides whether the units are world units or
 * canvas pixels. An empty view means a world widget has no camera, and callers pass that on as no
 * rectangle or an unchanged look.
 */
#include "engine/ui/ui_element.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/placement.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input.h"

namespace engine {

float canvasPixelsPerUnit(const Camera& camera) {
    // Size 5 gives 1920 / 10 = 192. The floor keeps a zero or negative camera size from dividing
    // by zero or flipping the sign.
    return kCanvasHeight / (2.0f * std::max(camera.orthographicSize, 1e-6f));
}

std::optional<UiView> uiView(UiSpace space, const Camera* camera) {
    const Screen& s = screen();
    Vec2 screenCentre{float(s.width()) / 2.0f, float(s.height()) / 2.0f};
    if (space == UiSpace::Screen)
        return UiView{{0, 0}, screenCentre, float(s.height()) / kCanvasHeight, 1};
    if (!camera) return std::nullopt;
    return UiView{camera->placement().position().xy(), screenCentre, camera->pixelsPerUnit(),
                  canvasPixelsPerUnit(*camera)};
}

Vec2 UIElement::worldSize() const {
    // Absolute values keep a mirrored widget's min corner below its max, which the contains test
    // relies on.
    Vec3 scale = placement().worldScale();
    return {std::abs(size.x * scale.x), std::abs(size.y * scale.y)};
}

std::optional<ScreenRect> UIElement::rectPixels(const Camera* camera) const {
    auto v = view(camera);
    if (!v) return std::nullopt;
    Vec2 centre = v->toPixels(placement().position());
    Vec2 half = worldSize() * (v->pixelsPerUnit * 0.5f);
    return ScreenRect{centre - half, centre + half};
}

bool UIElement::containsScreenPoint(Vec2 pixels) const {
    auto rect = rectPixels(Camera::main().get());
    return rect && rect->contains(pixels);
}

UIElement::Look UIElement::look(const DrawContext& context) const {
    Look out;
    const UiInput* ui = engine().findSystem<UiInput>();
    UIButton* held = ui ? ui->pressedButton().get() : nullptr;
    if (!held || !held->showsPressed()) return out;
    const SceneObject& buttonObject = held->object();
    // Walks from this object up to the root, so a widget is affected when the held button is on
    // its own object or an ancestor.
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        if (o != &buttonObject) continue;
        auto v = held->view(context.camera);
        if (!v) break;
        // Everything under the button shares this one pivot, so the group shrinks as a whole and
        // not piece by piece.
        out.pivot = v->toPixels(buttonObject.placement().position());
        out.scale = held->pressedScale;
        if (o == &object()) out.tint = held->pressedColor;
        break;
    }
    return out;
}

}  // namespace engine

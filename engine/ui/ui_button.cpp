/*
 * Gives a button its tap rectangle, its space and its draw order, and runs its click. All three
 * geometry answers come from the widget on the same object when there is one, with fallbacks for a
 * bare tap area. The input system asks for them to pick the button under a touch, then calls click
 * when the touch ends inside.
 */
#include "engine/ui/ui_button.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/scene/placement.h"
#include "engine/ui/ui_input.h"

namespace engine {

Ref<UIElement> UIButton::graphic() const {
    return findComponent<UIElement>();
}

std::optional<UiView> UIButton::view(const Camera* camera) const {
    auto g = graphic();
    return uiView(g ? g->space : UiSpace::World, camera);
}

std::optional<ScreenRect> UIButton::rectPixels(const Camera* camera) const {
    // One non-zero side is enough to override the widget's rectangle. A size of 2 by 1 at world
    // scale 0.5 and 100 pixels per unit reaches 50 by 25 pixels from the centre.
    if (size.x != 0 || size.y != 0) {
        auto v = view(camera);
        if (!v) return std::nullopt;
        Vec3 scale = placement().worldScale();
        Vec2 half = Vec2{std::abs(size.x * scale.x), std::abs(size.y * scale.y)} *
                    (v->pixelsPerUnit * 0.5f);
        Vec2 centre = v->toPixels(placement().position());
        return ScreenRect{centre - half, centre + half};
    }
    if (auto g = graphic()) return g->rectPixels(camera);
    return std::nullopt;
}

DrawOrderKey UIButton::drawOrder() const {
    if (auto g = graphic()) return drawOrderKey(*g);
    // A bare tap area counts as drawn on the interface layer in its object's place.
    return {SortingLayer::UI, 0, creationOrder(*this)};
}

void UIButton::click() {
    // Snapshots: an action may change the lists or destroy the button.
    std::vector<Action> actions = onClick;
    std::vector<std::function<void()>> handlers = handlers_;
    for (const Action& action : actions) callHook(*this, "onClick", [&] { action.invoke(); });
    for (const auto& handler : handlers) callHook(*this, "onClick", handler);
}

void UIButton::onDisable() {
    // Clears the hold only if this is the held button, so a later touch end can't click it.
    engine().system<UiInput>().letGo(*this);
}

}  // namespace engine

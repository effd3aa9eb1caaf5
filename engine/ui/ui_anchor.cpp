/*
 * Works out the visible rectangle as a centre and half extents, trims the advert strips off its
 * height, then derives the object's position and local scale from what is left. Both the canvas
 * and the camera branch yield the same two values, so the later steps need not know the space.
 * Scaling starts from the scale saved at creation, so running it every frame gives a stable
 * result.
 */
#include "engine/ui/ui_anchor.h"

#include <algorithm>
#include <cmath>

#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/placement.h"
#include "engine/services/ad_network.h"
#include "engine/ui/ui_element.h"

namespace engine {
namespace {

// The edge point's place in the view: -1 left or bottom, 0 centre, 1 right or top.
Vec2 sideOf(AnchorEdge edge) {
    switch (edge) {
        case AnchorEdge::Top:
            return {0, 1};
        case AnchorEdge::Bottom:
            return {0, -1};
        case AnchorEdge::Left:
            return {-1, 0};
        case AnchorEdge::Right:
            return {1, 0};
        case AnchorEdge::TopLeft:
            return {-1, 1};
        case AnchorEdge::TopRight:
            return {1, 1};
        case AnchorEdge::BottomLeft:
            return {-1, -1};
        case AnchorEdge::BottomRight:
            return {1, -1};
        case AnchorEdge::None:
        case AnchorEdge::Center:
            break;
    }
    return {0, 0};
}

}  // namespace

void UIAnchor::onCreate() {
    // Saved before the first fit writes to the local scale; reading it later would make each
    // frame's shrink compound.
    sceneScale_ = placement().localScale().xy();
}

void UIAnchor::apply() {
    auto element = findComponent<UIElement>();
    Vec2 centre, half;
    if (element && element->space == UiSpace::Screen) {
        // The canvas: 1920 high, centred on the screen.
        half = Vec2{kCanvasHeight * screen().aspect(), kCanvasHeight} * 0.5f;
    } else {
        Ref<Camera> camera = Camera::main();
        if (!camera) return;
        half = camera->halfExtents();
        centre = camera->placement().position().xy();
    }
    // The part of the view that no advert keeps, in the view's units.
    const AdInsets kept = advertInsets();
    // With a 1920-unit view on a 960-pixel screen, one pixel is 2 units. The floor of 1 avoids
    // dividing by a zero height.
    const float unitsPerPixel = 2 * half.y / float(std::max(screen().height(), 1));
    const float top = kept.top * unitsPerPixel, bottom = kept.bottom * unitsPerPixel;
    const float clearHalf = std::max(half.y - (top + bottom) * 0.5f, 0.0f);
    // With half.y 960, a top strip of 100 and none below, clearHalf is 910 and the centre drops by
    // 50, so the top edge lands at 860.
    const Vec2 clearCentre = centre + Vec2{0, (bottom - top) * 0.5f};
    if (edge != AnchorEdge::None) {
        Vec2 side = sideOf(edge);
        Vec2 at = clearCentre + Vec2{side.x * half.x, side.y * clearHalf} + offset;
        placement().setPosition({at.x, at.y, placement().position().z});
    }
    if (!fitWidth && !cover) return;
    const Vec2 own = element ? element->size : Vec2{width, 0};
    const float ownWidth = width > 0 ? width : own.x;
    if (ownWidth <= 0) return;
    Placement* parent = placement().parent();
    const Vec2 parentScale =
        parent ? Vec2{std::abs(parent->worldScale().x), std::abs(parent->worldScale().y)}
               : Vec2{1, 1};
    float factor = 1;  // times the scene's own scale
    if (fitWidth) {
        const float shown = std::abs(ownWidth * sceneScale_.x) * parentScale.x;
        const float room = std::max(2.0f * (half.x - margin), 0.0f);
        // Shown 1000 in a room of 800 gives 0.8. Room is never negative, so the divisor here is
        // above zero.
        if (shown > room) factor = room / shown;
        if (keepAspect && height > 0) {
            const float tall = height * std::abs(sceneScale_.y) * parentScale.y;
            if (tall * factor > 2 * clearHalf) factor = 2 * clearHalf / tall;
        }
    }
    // Needs a widget with a height: without one own.y is 0 and the factor stays as it was.
    if (cover && own.x > 0 && own.y > 0) {
        const float shownX = std::abs(own.x * sceneScale_.x) * parentScale.x;
        const float shownY = std::abs(own.y * sceneScale_.y) * parentScale.y;
        if (shownX > 0 && shownY > 0)
            factor = std::max({factor, 2.0f * half.x / shownX, 2.0f * half.y / shownY});
    }
    Vec3 scale = placement().localScale();
    scale.x = sceneScale_.x * factor;
    if (keepAspect || cover) scale.y = sceneScale_.y * factor;
    placement().setLocalScale(scale);
}

}  // namespace engine

#pragma once
// The orthographic camera: it shows `orthographicSize` world units above and below its
// position, and as much sideways as the screen's aspect allows. The main camera is the first
// active camera on an object tagged "MainCamera", else the first active camera. Cameras list
// themselves when created, so finding the main one walks the few cameras, never the scene.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace engine {

class Camera : public Component {
public:
    static constexpr std::string_view kTypeName = "Camera";
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

    static void describe(Settings<Camera>& s) {
        s.field("orthographicSize", &Camera::orthographicSize)
            .range(0.01, 10000)
            .field("backgroundColor", &Camera::backgroundColor);
    }

    static Ref<Camera> main();

    // Half the view's width and height in world units.
    Vec2 halfExtents() const;
    // Screen pixels per world unit: screen height / (2 × size).
    float pixelsPerUnit() const;
    // World ⇄ pixels (origin at the bottom-left, y up); world depth is dropped and returned 0.
    Vec2 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec2 pixels) const;

protected:
    void onCreate() override;
    void onDestroy() override;
};

}  // namespace engine

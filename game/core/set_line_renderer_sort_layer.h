#pragma once
// Puts the trail on its object on a named sorting layer before its first frame, so trails of
// hazards draw with the game's sprites rather than on the default layer.
#include <string>

#include "engine/render/trail_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class SetLineRendererSortLayer : public engine::Component {
public:
    std::string sortLayerName = "Game";

    static void describe(engine::Settings<SetLineRendererSortLayer>& s) {
        s.field("sortLayerName", &SetLineRendererSortLayer::sortLayerName)
            .needs<engine::TrailRenderer>();
    }

protected:
    void onCreate() override { _trailRenderer = findComponent<engine::TrailRenderer>(); }
    void onBegin() override { _trailRenderer->sortingLayerName = sortLayerName; }

private:
    engine::Ref<engine::TrailRenderer> _trailRenderer;
};

}  // namespace game

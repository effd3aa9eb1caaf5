#pragma once
// Puts the trail on its object on a sorting layer before its first frame, so trails of hazards
// draw with the game's sprites rather than on the default layer.
#include "engine/render/drawable.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class SetLineRendererSortLayer : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "SetLineRendererSortLayer";
    engine::SortingLayer sortLayer = engine::SortingLayer::Game;

    static void describe(engine::Settings<SetLineRendererSortLayer>& s) {
        s.field("sortLayerName", &SetLineRendererSortLayer::sortLayer)
            .needs<engine::TrailRenderer>();
    }

protected:
    void onCreate() override { _trailRenderer = findComponent<engine::TrailRenderer>(); }
    void onBegin() override { _trailRenderer->sortingLayer = sortLayer; }

private:
    engine::Ref<engine::TrailRenderer> _trailRenderer;
};

}  // namespace game

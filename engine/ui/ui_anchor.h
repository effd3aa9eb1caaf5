#pragma once
// Keeps its object at a point of the main camera's view (an edge, a corner or the centre) plus
// a plain offset, so that one layout fits every screen from 9:21 to 3:4. Placed when enabled
// and again every frame: the anchor owns the object's world position (moving the object or a
// parent lasts one frame; change `offset` instead). Edge None leaves the position alone. With
// fitWidth, the object's local x scale shrinks its widget to the view's width less two margins
// when the view is narrower than the widget, and returns to the scene's own x scale when the
// view is wide enough. With keepAspect the y scale follows, so a picture or a group keeps its
// shape; `width` fits a group of widgets that has no widget of its own (a screen's root). With
// cover, the widget grows evenly until it covers the whole view (a background drawn for 9:16 on
// a 3:4 or 9:21 screen) and never shrinks below the scene's scale. On a screen widget (see
// ui_element.h) the view is the canvas, in canvas pixels, whatever the camera.
//
// Edges are those of the view less the strips that shown adverts keep along its top and bottom
// (AdNetwork::keptInsets): while a banner is up, a top row anchored at the top sits under it,
// and it goes back when the banner goes. A screen's root group anchored at the centre with its
// `height` also shrinks evenly until that height fits between the strips, so that the whole
// screen moves clear of the banner and still fits. Cover always covers the whole view.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace engine {

enum class AnchorEdge {
    None,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Center
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::AnchorEdge, {"None", engine::AnchorEdge::None},
                  {"Top", engine::AnchorEdge::Top}, {"Bottom", engine::AnchorEdge::Bottom},
                  {"Left", engine::AnchorEdge::Left}, {"Right", engine::AnchorEdge::Right},
                  {"TopLeft", engine::AnchorEdge::TopLeft},
                  {"TopRight", engine::AnchorEdge::TopRight},
                  {"BottomLeft", engine::AnchorEdge::BottomLeft},
                  {"BottomRight", engine::AnchorEdge::BottomRight},
                  {"Center", engine::AnchorEdge::Center});

namespace engine {

class UIAnchor : public Component {
public:
    static constexpr std::string_view kTypeName = "UIAnchor";
    AnchorEdge edge = AnchorEdge::None;
    Vec2 offset;  // units of the widget's space added to the edge point
    bool fitWidth = false;
    float margin = 0;  // units kept free at each side when fitting
    bool keepAspect = false;
    float width = 0;   // the fitted width, for an object without a widget; 0: the widget's
    float height = 0;  // with fitWidth and keepAspect, the height kept inside the view; 0: none
    bool cover = false;

    static void describe(Settings<UIAnchor>& s) {
        s.field("edge", &UIAnchor::edge)
            .field("offset", &UIAnchor::offset)
            .range(-100000, 100000)
            .field("fitWidth", &UIAnchor::fitWidth)
            .field("margin", &UIAnchor::margin)
            .range(-100000, 100000)
            .field("keepAspect", &UIAnchor::keepAspect)
            .field("width", &UIAnchor::width)
            .range(0, 100000)
            .field("height", &UIAnchor::height)
            .range(0, 100000)
            .field("cover", &UIAnchor::cover);
    }

    // Places (and fits) the object now; in the world, does nothing without a main camera.
    void apply();

protected:
    void onCreate() override;
    void onEnable() override { apply(); }
    void onFrame() override { apply(); }

private:
    Vec2 sceneScale_{1, 1};  // the local scale the object had before any fitting
};

}  // namespace engine

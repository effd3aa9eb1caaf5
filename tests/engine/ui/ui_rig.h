#pragma once
// A headless stage with a main camera of size 5 over a 1080 × 1920 screen (192 pixels and 192
// canvas pixels per unit), and an optional offscreen canvas of the screen's size to draw on.
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/scene/placement.h"
#include "engine/testing/stage.h"

namespace engine::testing {

struct UiRig {
    Stage stage;
    Camera* camera = nullptr;
    std::unique_ptr<Canvas> canvas;

    explicit UiRig(int width = 1080, int height = 1920) {
        stage.setScreenSize(width, height);
        camera = &stage.createWith<Camera>("Main Camera");
        camera->object().setTag("MainCamera");
        camera->placement().setPosition({0, 0, -10});
        camera->backgroundColor = Color::black();
    }

    template <class T>
    T& widget(std::string name, Vec2 at, Vec2 size) {
        auto& w = stage.createWith<T>(std::move(name));
        w.placement().setPosition(at);
        w.size = size;
        return w;
    }

    Vec2 pixels(Vec2 world) const { return camera->worldToScreenPoint(world); }

    Canvas& draw() {
        if (!canvas) canvas = makeOffscreenCanvas(stage.screen().width(), stage.screen().height());
        stage.engine().system<Renderer>().drawTo(*canvas);
        return *canvas;
    }
    Color at(Vec2 world) {
        Vec2 px = pixels(world);
        return canvas->readPixel(int(px.x), int(px.y));
    }
};

inline bool near(Color a, Color b, float tolerance = 0.05f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

}  // namespace engine::testing

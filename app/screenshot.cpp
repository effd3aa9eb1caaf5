#include "app/screenshot.h"

#include <iostream>

#include "app/startup.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"

namespace app {

int runScreenshot(const Options& options) {
    engine::Engine engine;
    // Nobody hears a headless run: its sounds advance without being mixed.
    engine.system<engine::Mixer>().setHeadlessCapture(false);
    engine::Screen& screen = engine.service<engine::Screen>();
    if (options.size) screen.setSize(options.size->first, options.size->second);
    // The picture a window of this size shows: a wide one letterboxes its play area.
    const int pictureWidth = screen.width(), pictureHeight = screen.height();
    auto canvas = engine::makeWindowPicture(pictureWidth, pictureHeight);
    if (!canvas) return 1;
    screen.setSize(canvas->width(), canvas->height());
    if (int failed = startGame(engine, options)) return failed;

    runUntil(engine, options.seconds.value_or(0));
    engine.system<engine::Renderer>().attach(canvas.get());
    engine.frame(engine::Clock::kHeadlessStep);
    engine.system<engine::Renderer>().attach(nullptr);
    if (!engine::savePng(*canvas, options.screenshot)) return 1;
    std::cout << "redrun: wrote " << options.screenshot << " (" << pictureWidth << "x"
              << pictureHeight << ", " << engine.clock().time() << " s of game time)\n";
    return 0;
}

}  // namespace app

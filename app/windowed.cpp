#include "app/windowed.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "app/startup.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/frame_pacing.h"
#include "engine/render/raster_cache_sdl.h"
#include "engine/render/redraw_watch.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/core/object_pool.h"
#include "game/game.h"
#include "game/run/recording.h"

namespace app {

int runWindowed(const Options& options) {
    std::string error;
    const auto [width, height] = options.size.value_or(std::pair{540, 960});
    auto window = engine::Window::open("Red Run", width, height, error);
    if (!window) {
        std::cerr << "redrun: " << error << ".\nRun it without a display with --headless "
                  << "(or take a picture with --screenshot FILE --seconds S).\n";
        return 2;
    }
    if (!window->setIcon((game::resourcesFolder() / "UI" / "app_icon.svg").string()))
        std::cerr << "redrun: the window's icon cannot be read\n";
    // What the build rasterised for the menu's first frame at the default size.
    engine::raster_cache::setBuiltFolder(game::generatedResourcesFolder().parent_path() /
                                         "raster-cache");
    engine::Engine engine;
    auto& overlay = engine.addSystem<engine::DebugOverlay>();
    auto& mixer = engine.system<engine::Mixer>();
    mixer.openDevice();
    overlay.addCounter("voices", [&mixer] { return (long long)mixer.voiceCount(); });
    overlay.addCounter("pooled", &game::ObjectPool::pooledCount);
    overlay.addCounter("contacts", [&engine] {
        return (long long)engine.system<engine::PhysicsWorld>().contactsThisFrame();
    });
    engine::WindowEvents events;
    events.toggleOverlay = [&overlay] { overlay.toggle(); };
    events.audioDeviceLost = [&mixer] { mixer.deviceLost(); };
    // Out of focus the game is silent; scenes hear of it in the next frame (a run pauses).
    events.focusChanged = [&mixer](bool paused) { mixer.setMuted(paused); };
    // The first frame needs the real screen size before the scene lays itself out.
    window->pumpEvents(engine, events);
    if (int failed = startGame(engine, options)) return failed;
    auto& renderer = engine.system<engine::Renderer>();
    renderer.attach(&window->canvas());
    engine::RedrawWatch redrawWatch(renderer);
    SDL_DisplayMode mode{};
    const double refreshHz = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    // A window whose frames the graphics cannot fill in time draws its scene coarser.
    renderer.resolution().setRefreshHz(refreshHz);
    renderer.resolution().enable(true);

    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = double(SDL_GetPerformanceFrequency());
    while (window->pumpEvents(engine, events)) {
        Uint64 now = SDL_GetPerformanceCounter();
        float real = float(double(now - last) / frequency);
        last = now;
        renderer.resolution().frame(real);
        engine.frame(std::min(real, engine::Clock::kMaxRealStep));
        if (renderer.drewLastFrame()) {
            window->present();
        } else {
            // The window shows this frame already: rest until the next one is due.
            double since = double(SDL_GetPerformanceCounter() - now) / frequency;
            SDL_Delay(Uint32(engine::framePause(since, refreshHz, false) * 1000.0));
        }
        // Start-up benchmarks (scripts/bench.sh) time the process up to its first picture.
        if (std::getenv("REDRUN_EXIT_AFTER_FIRST_FRAME")) std::_Exit(0);
        if (options.seconds && engine.clock().time() >= *options.seconds) break;
        if (engine::platform::quitRequested()) break;
    }
    renderer.attach(nullptr);
    return saveRecordingOf(engine, options) ? 0 : 1;
}

}  // namespace app

// The game in a browser page: the desktop's window and frame, but the browser owns the loop.
//
// emscripten_set_main_loop_arg hands control back after every frame and is called again on the
// browser's next animation frame, which paces it with the display as vsync does on the desktop.
// ASYNCIFY would keep the desktop's blocking loop as it is, but it rewrites every function that
// may sit below a yield, which grows the module and slows every call of the frame.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/startup.h"
#include "app/windowed.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/canvas.h"
#include "engine/render/raster_cache_sdl.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/services/local_ad_network.h"
#include "engine/services/local_games_service.h"
#include "game/core/run_summary.h"
#include "game/game.h"
#include "game/run/recording.h"

namespace app {
namespace {

// Everything the frames share; it lives as long as the page.
struct Page {
    Options options;
    std::unique_ptr<engine::Window> window;
    engine::Engine engine;
    engine::WindowEvents events;
    Uint64 last = 0;
    bool presented = false;
    bool stopped = false;
    game::RunEnd ended = game::RunEnd::Running;
};

Page* thePage = nullptr;

// What the page fetches behind the first frame (app/web/page.js), as the build listed it in
// the first pack: the program waits for those files where it needs them.
void awaitLaterPacks() {
    std::ifstream list(REDRUN_WEB_AWAITED);
    std::vector<std::string> files;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(line);
    engine::resources::await(std::move(files));
}

// Nothing is kept unless the page asked (window.redrunStats set before the game started).
EM_JS(void, pushFrameStats, (double seen, double rasterised, double bytes, double scale), {
    if (window.redrunStats) window.redrunStats.push([ seen, rasterised, bytes, scale ]);
});

// A picture's file in the page's memory goes once the picture is a texture (app/web/page.js):
// the page brings the entry back from its store when the canvas lets the picture go.
EM_JS(void, rasterReleased, (const char* name), {
    if (Module['redrunReleased']) Module['redrunReleased'](UTF8ToString(name));
});

// The page's test waits for the summary line, as it would for a headless run's last line.
void printSummary(Page& page) {
    std::cout << game::runSummaryLine(page.engine) << std::endl;
}

void stop(Page& page) {
    page.stopped = true;
    emscripten_cancel_main_loop();
    page.engine.system<engine::Renderer>().attach(nullptr);
    printSummary(page);
    saveRecordingOf(page.engine, page.options);
}

void frame(void* arg) {
    Page& page = *static_cast<Page*>(arg);
    if (page.stopped) return;
    if (!page.window->pumpEvents(page.engine, page.events)) return stop(page);
    const Uint64 now = SDL_GetPerformanceCounter();
    const float real = float(double(now - page.last) / double(SDL_GetPerformanceFrequency()));
    page.last = now;
    auto& renderer = page.engine.system<engine::Renderer>();
    renderer.resolution().frame(real);
    page.engine.frame(std::min(real, engine::Clock::kMaxRealStep));
    // A benchmark of the page (tests/web/bench_frames.mjs) asks for each frame's figures.
    if (const engine::Canvas* canvas = renderer.canvas()) {
        pushFrameStats(double(canvas->spritesSeen()), double(engine::raster_cache::rasterised()),
                       double(canvas->pictureBytes()), double(renderer.resolution().scale()));
    }
    // Nothing new drawn: the canvas keeps the last picture and the browser calls again.
    if (renderer.drewLastFrame()) {
        page.window->present();
        if (!page.presented) {
            page.presented = true;
            EM_ASM({
                window.redrunReady = true;
                window.redrunReadyAt = performance.now();
                console.log("redrun: first frame");
                if (Module['redrunFirstFrame']) Module['redrunFirstFrame']();
            });
        }
    }
    // A run that ends says how, once, as a headless run would at its end.
    const game::RunEnd ended = game::currentRunSummary().ended;
    if (ended != page.ended && ended != game::RunEnd::Running) printSummary(page);
    page.ended = ended;
    if (page.options.seconds && page.engine.clock().time() >= *page.options.seconds)
        return stop(page);
    if (engine::platform::quitRequested()) stop(page);
}

// A hidden tab takes the path of a lost focus on the desktop: muted, and the run hears of it.
// The browser stops calling frames while hidden, so one frame runs now to hand the pause on.
EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!thePage || thePage->stopped) return EM_FALSE;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event->hidden ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    if (event->hidden) frame(thePage);
    return EM_FALSE;
}

}  // namespace

int runWindowed(const Options& options) {
    std::string error;
    auto window = engine::Window::open("Red Run", 540, 960, error);
    if (!window) {
        std::cerr << "redrun: " << error << '\n';
        return 2;
    }
    auto* page = new Page;
    page->options = options;
    page->window = std::move(window);
    thePage = page;
    engine::Engine& engine = page->engine;
    auto& mixer = engine.system<engine::Mixer>();
    mixer.openDevice();
    page->events.audioDeviceLost = [&mixer] { mixer.deviceLost(); };
    page->events.focusChanged = [&mixer](bool paused) { mixer.setMuted(paused); };
    // The first frame needs the real canvas size before the scene lays itself out.
    page->window->pumpEvents(engine, page->events);
    // A page the bot plays (the browser test's) has nobody to answer the sign-in question or
    // to close a full-screen advert, as a headless run has not.
    if (options.autoplay) {
        if (auto* local = engine::localGamesService()) local->setRefuseSignIn(true);
        if (auto* ads = engine::localAdNetwork()) ads->setFill(engine::LocalAdNetwork::Fill::None);
    }
    awaitLaterPacks();
    engine::raster_cache::setReleased(rasterReleased);
    if (int failed = startGame(engine, options)) return failed;
    auto& renderer = engine.system<engine::Renderer>();
    renderer.attach(&page->window->canvas());
    // A phone's screen has more pixels than its graphics fill in a frame, and its page less
    // memory than pictures at that density take: the scene is drawn at most
    // kPhoneScenePixels tall, and coarser while frames run late; the interface at full.
    renderer.resolution().setMostScenePixels(engine::DrawingResolution::kPhoneScenePixels);
    renderer.resolution().enable(true);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    page->last = SDL_GetPerformanceCounter();
    // Never returns: the page's frames run from the browser's event loop from here on.
    emscripten_set_main_loop_arg(frame, page, 0, EM_TRUE);
    return 0;
}

}  // namespace app

// What the canvas's pictures take: the page keeps its raster cache's files beside them within
// a bound (app/web/page.js).
extern "C" EMSCRIPTEN_KEEPALIVE double redrunPictureBytes() {
    if (!app::thePage) return 0;
    const engine::Canvas* canvas = app::thePage->engine.system<engine::Renderer>().canvas();
    return canvas ? double(canvas->pictureBytes()) : 0;
}

// How many pictures this page has rasterised: the page notes it at its first frame (a later
// visit's should have drawn from kept ones).
extern "C" EMSCRIPTEN_KEEPALIVE double redrunRasterised() {
    return double(engine::raster_cache::rasterised());
}

/*
 * Listens to SDL's events as they are queued and asks the renderer for a redraw when the window's
 * picture or the renderer's textures may be lost.
 */
#include <SDL.h>

#include "engine/render/redraw_watch.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Called as each event is queued, on the thread that queues it.
int watch(void* userdata, SDL_Event* e) {
    bool lost = false;
    if (e->type == SDL_WINDOWEVENT) {
        switch (e->window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                lost = true;
                break;
            default:
                break;
        }
    } else if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) {
        lost = true;
    }
    // This may run on another thread than drawing, so it only leaves a request, which the renderer
    // takes up at its next draw.
    if (lost) static_cast<Renderer*>(userdata)->redrawNext();
    return 1;
}

}  // namespace

RedrawWatch::RedrawWatch(Renderer& renderer) : renderer_(renderer) {
    SDL_AddEventWatch(watch, &renderer_);
}

RedrawWatch::~RedrawWatch() {
    // SDL finds the watch by function and userdata together, so both must match those added. The
    // renderer must outlive this object.
    SDL_DelEventWatch(watch, &renderer_);
}

}  // namespace engine

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/canvas_sdl.h"
#include "engine/render/frame_pacing.h"
#include "engine/render/window.h"
#include "engine/render/window_fit.h"

// Last: X11's headers define names (None, Status) that the engine's own headers use.
#ifdef REDRUN_X11
#include <SDL_syswm.h>
#endif

namespace engine {
namespace {

class SdlWindow : public Window {
public:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer)
        : window_(window), renderer_(renderer), canvas_(renderer) {
        SDL_RendererInfo info{};
        // The software renderer says it has vsync whenever it was asked for it.
        paced_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                 std::string_view(info.name ? info.name : "") != "software";
        if (!paced_) log::info("Presenting does not wait for the display; the game paces frames");
        readRefreshRate();
        frameStart_ = checkStart_ = SDL_GetPerformanceCounter();
    }
    ~SdlWindow() override {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
    }

    bool pumpEvents(Engine& engine, const WindowEvents& events) override;
    Canvas& canvas() override { return canvas_; }
    void present() override;
    void toggleFullscreen() override;

    bool setIcon(const std::string& file) override {
        SDL_Surface* icon = IMG_Load(file.c_str());
        if (!icon) return false;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
        return true;
    }

private:
    // SDL gives window coordinates with y down; the game wants drawable pixels with y up.
    // While letterboxed, SDL has already brought both into the play area's coordinates.
    Vec2 fromWindow(int x, int y) const {
        if (playWidth_ > 0) return {float(x), float(playHeight_) - float(y)};
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        float sx = float(dw) / float(ww), sy = float(dh) / float(wh);
        return {float(x) * sx, float(dh) - float(y) * sy};
    }
    Vec2 fromFinger(float x, float y) const {
        int dw = canvas_.width(), dh = canvas_.height();
        return {x * float(dw), (1.0f - y) * float(dh)};
    }
    int playWidth_ = 0;  // the letterboxed play area; 0 while the window is the play area
    int playHeight_ = 0;
    void followSize(Engine& engine);
    static double seconds() { return double(SDL_GetTicks64()) / 1000.0; }
    PixelSize shownSize() const;
    void setShownSize();
    SizeRequestWatch sizeWatch_;
    // What the window should become after a fullscreen change: the display's bounds, or the
    // window it was before (SDL forgets that size once the window was given the desktop's).
    SDL_Rect target_{};
    SDL_Rect windowed_{};
    // Scenes hear of it in the next frame's input step, inside the failure boundary.
    void focus(Input& input, const WindowEvents& events, bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        input.applicationPaused(paused);
        if (events.focusChanged) events.focusChanged(paused);
    }

    void readRefreshRate() {
        SDL_DisplayMode mode{};
        refreshHz_ = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
    }
    void waitForNextFrame();
    void checkPacing(Uint64 now);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SdlCanvas canvas_;
    bool paused_ = false;
    bool paced_ = false;  // presenting waits for the display's refresh
    double refreshHz_ = 0;
    Uint64 frameStart_ = 0;
    Uint64 checkStart_ = 0;  // the start of the frames counted since the last check
    int checkedFrames_ = 0;
};

void SdlWindow::toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full) {
        target_ = windowed_;
    } else {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &target_) != 0)
            target_ = windowed_;
    }
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    sizeWatch_.requested(seconds());
}

void SdlWindow::present() {
    SDL_RenderPresent(renderer_);
    if (!paced_) waitForNextFrame();
    frameStart_ = SDL_GetPerformanceCounter();
    if (paced_) checkPacing(frameStart_);
}

// Vsync that was promised is checked every second or so of frames; once it is found missing the
// game paces the frames itself for the rest of the session.
void SdlWindow::checkPacing(Uint64 now) {
    constexpr int kFramesPerCheck = 60;
    if (++checkedFrames_ < kFramesPerCheck) return;
    double seconds = double(now - checkStart_) / double(SDL_GetPerformanceFrequency());
    if (!presentLooksPaced(seconds, checkedFrames_, refreshHz_)) {
        paced_ = false;
        log::info("Presenting does not wait for the display after all; the game paces frames");
    }
    checkStart_ = now;
    checkedFrames_ = 0;
}

// SDL_Delay sleeps whole milliseconds and may oversleep a little, so it sleeps to within a
// millisecond of the frame's end and the rest is waited out on the counter.
void SdlWindow::waitForNextFrame() {
    const double frequency = double(SDL_GetPerformanceFrequency());
    auto pause = [&] {
        return framePause(double(SDL_GetPerformanceCounter() - frameStart_) / frequency, refreshHz_,
                          false);
    };
    constexpr double kSpin = 0.001;
    for (double left = pause(); left > 0; left = pause()) {
        if (left > kSpin)
            SDL_Delay(Uint32((left - kSpin) * 1000.0));
        else
            SDL_Delay(0);  // gives the core away without sleeping a whole tick
    }
}

// The mouse stands in for finger 0; real fingers keep their own ids (plus one, so they never
// collide with the mouse).
constexpr int kMouseFinger = 0;

bool SdlWindow::pumpEvents(Engine& engine, const WindowEvents& events) {
    Input& input = engine.system<Input>();
    bool open = true;
    // A keyboard comes up (where the system has one to bring up) only while a field wants it.
    if (input.wantsText() != bool(SDL_IsTextInputActive())) {
        if (input.wantsText())
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_TEXTINPUT:
                input.typeText(e.text.text);
                break;
            case SDL_QUIT:
                open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.press(fromWindow(e.button.x, e.button.y), kMouseFinger);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                    input.move(fromWindow(e.motion.x, e.motion.y), kMouseFinger);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.release(kMouseFinger);
                break;
            case SDL_FINGERDOWN:
                input.press(fromFinger(e.tfinger.x, e.tfinger.y), int(e.tfinger.fingerId) + 1);
                break;
            case SDL_FINGERMOTION:
                input.move(fromFinger(e.tfinger.x, e.tfinger.y), int(e.tfinger.fingerId) + 1);
                break;
            case SDL_FINGERUP:
                input.release(int(e.tfinger.fingerId) + 1);
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                    input.pressBack();
                else if (e.key.keysym.sym == SDLK_BACKSPACE)
                    input.eraseText();
                else if (e.key.keysym.sym == SDLK_F11)
                    toggleFullscreen();
                else if (e.key.keysym.sym == SDLK_F3 && events.toggleOverlay)
                    events.toggleOverlay();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) readRefreshRate();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    focus(input, events, true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                         e.window.event == SDL_WINDOWEVENT_RESTORED)
                    focus(input, events, false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                focus(input, events, true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                focus(input, events, false);
                break;
            case SDL_AUDIODEVICEREMOVED:
                if (!e.adevice.iscapture && events.audioDeviceLost) events.audioDeviceLost();
                break;
            default:
                break;
        }
    }
    followSize(engine);
    return open;
}

// The output size is read anew each time, so any resize (the player's, the desktop's) is drawn
// at the window's real size; a fullscreen change the desktop left unanswered is carried out
// here. A window wider than 9:16 is letterboxed (see letterboxOf) so the counters and buttons
// stay inside the play area and the character cannot walk into the bars.
void SdlWindow::followSize(Engine& engine) {
    if (sizeWatch_.pending() && sizeWatch_.check(seconds(), {target_.w, target_.h}, shownSize()) ==
                                    SizeRequestWatch::Step::Force)
        setShownSize();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const PixelSize play = letterboxOf({w, h});
    const int playW = play.width, playH = play.height;
    if (playW != playWidth_ || playH != playHeight_) {
        SDL_RenderSetLogicalSize(renderer_, playW, playH);
        playWidth_ = playW;
        playHeight_ = playH;
    }
    Screen& screen = engine.service<Screen>();
    const int sw = playW > 0 ? playW : w, sh = playH > 0 ? playH : h;
    if (sw != screen.width() || sh != screen.height()) {
        canvas_.forgetTextures();  // pictures are rasterised for the old size
        screen.setSize(sw, sh);
    }
}

#ifdef REDRUN_X11
// Without a window manager SDL's fullscreen request goes unanswered while SDL already takes
// the window for the desktop's size; X itself reports the size the window really has, and
// with nobody managing the window it takes a size the program sets.
bool x11Window(SDL_Window* window, Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

PixelSize SdlWindow::shownSize() const {
    Display* display = nullptr;
    ::Window xwindow = 0;
    XWindowAttributes attributes{};
    if (x11Window(window_, display, xwindow) && XGetWindowAttributes(display, xwindow, &attributes))
        return {attributes.width, attributes.height};
    PixelSize size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    return size;
}

void SdlWindow::setShownSize() {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(window_, display, xwindow)) return;
    const SDL_Rect to = target_;
    log::info(str("The desktop did not resize the window; setting ", to.w, "x", to.h, " itself"));
    XMoveResizeWindow(display, xwindow, to.x, to.y, unsigned(to.w), unsigned(to.h));
    XRaiseWindow(display, xwindow);
    XFlush(display);
}
#else
PixelSize SdlWindow::shownSize() const {
    PixelSize size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    return size;
}
void SdlWindow::setShownSize() {}
#endif

}  // namespace

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height,
                                     std::string& error) {
    // Touches and the mouse arrive separately: no synthetic copies of either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Drawing in software, the window's pixels go straight to the display server; through
    // OpenGL (SDL's default) a driver without hardware spends as long again copying them.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = str("no display to open a window on (", SDL_GetError(), ")");
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; only take those when
    // they were asked for by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = "no display to open a window on";
        return nullptr;
    }
    // A window taller than the desktop would lose its top: it keeps its shape and fits.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h) {
        width = width * usable.h / height;
        height = usable.h;
    }
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = str("cannot open a window (", SDL_GetError(), ")");
        return nullptr;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        log::info(str("No hardware renderer (", SDL_GetError(), "); drawing in software"));
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) {
        error = str("cannot draw in the window (", SDL_GetError(), ")");
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Smaller than this the counters and buttons no longer fit.
    SDL_SetWindowMinimumSize(window, 270, 480);
    return std::make_unique<SdlWindow>(window, renderer);
}

}  // namespace engine

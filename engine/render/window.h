#pragma once
// The game's window: portrait, resizable, high-DPI aware. It turns SDL's events into the
// engine's input (the first finger, or the mouse's left button on desktop), keeps the screen
// size at the drawable size in pixels, and reports focus and back-key events. F11 toggles
// fullscreen.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Canvas;
class Engine;

struct WindowEvents {
    // Lost focus or went to the background: called from the event pump, outside any frame,
    // for the program's own use (muting); scenes hear of it through Input.
    std::function<void(bool paused)> focusChanged;
    std::function<void()> audioDeviceLost;
    std::function<void()> toggleOverlay;  // F3
};

class Window {
public:
    // Null, with `error` set, when there is no display to open a window on.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height,
                                        std::string& error);
    virtual ~Window() = default;

    // Handles the events that arrived since the last call, feeding `engine`'s input and screen.
    // False once the player closed the window.
    virtual bool pumpEvents(Engine& engine, const WindowEvents& events) = 0;
    virtual Canvas& canvas() = 0;
    virtual void present() = 0;
    virtual void toggleFullscreen() = 0;
    // The picture the desktop shows for the window (an SVG or PNG file); false if unreadable.
    virtual bool setIcon(const std::string& file) = 0;
};

}  // namespace engine

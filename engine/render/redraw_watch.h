#pragma once
// The window system may drop what a window shows (uncovered, resized, restored) while the
// renderer skips frames that would draw the picture it already holds. A watch on SDL's event
// queue makes the renderer draw the next frame anyway, from construction to destruction.
namespace engine {

class Renderer;

class RedrawWatch {
public:
    explicit RedrawWatch(Renderer& renderer);
    ~RedrawWatch();
    RedrawWatch(const RedrawWatch&) = delete;
    RedrawWatch& operator=(const RedrawWatch&) = delete;

private:
    Renderer& renderer_;
};

}  // namespace engine

#pragma once
// Draws the frame: the main camera's background, then every enabled drawable of active
// objects in sorting order, then overlays (the debug overlay). While the scene has no camera
// (during a load) the background is black and only drawables laid out on the screen are
// drawn. Headless runs attach no canvas and draw nothing.
//
// A frame that would draw exactly what the attached canvas already shows is not drawn: a still
// menu on a renderer without vsync would otherwise keep a core busy. The frame's signature is a
// hash of every call its drawables and overlays make on the canvas, taken on a canvas that
// draws nothing, so any change of what is drawn (picture, place, colour, text, order, camera,
// screen size) draws it again.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/drawable.h"
#include "engine/render/drawing_resolution.h"
#include "engine/resources/resources.h"
#include "engine/scene/handle.h"
#include "engine/system.h"

namespace engine {

class Camera;
class Canvas;
class Drawable;

class Renderer : public System {
public:
    // Room for more drawables than a scene and its pool hold, so that putting pooled copies
    // in play never grows the lists.
    static constexpr std::size_t kReservedDrawables = 1024;
    explicit Renderer(Engine& engine) : engine_(engine) {
        drawables_.reserve(kReservedDrawables);
        order_.reserve(kReservedDrawables);
    }

    void attach(Canvas* canvas) {
        canvas_ = canvas;
        redraw_ = true;
    }
    Canvas* canvas() const { return canvas_; }

    // Draws onto the attached canvas unless the frame is the one it already shows.
    void draw(Engine& engine) override;
    // Draws one frame onto `canvas` now, whatever it shows (screenshots, tests).
    void drawTo(Canvas& canvas);

    // Whether the last draw() put a new frame on the attached canvas. When not, the canvas
    // holds the last one still and there is nothing to present.
    bool drewLastFrame() const { return drewLast_; }
    // The next draw() draws even if nothing changed: the window lost its picture. Safe from
    // any thread (SDL's event watches).
    void redrawNext() { redraw_ = true; }
    // Frames draw() has drawn onto attached canvases.
    std::uint64_t framesDrawn() const { return framesDrawn_; }

    // How finely draw() draws the scene below the interface; the program feeds it the frames'
    // lengths and enables it. drawTo() always draws at the canvas's resolution.
    DrawingResolution& resolution() { return resolution_; }
    const DrawingResolution& resolution() const { return resolution_; }

    // Has the pictures of every sprite of the scene ready for the attached canvas, active or
    // not (pooled copies and templates), at the size the main camera would draw them, so that
    // nothing the scene puts in play rasterises in a frame of its own. Spends at most
    // `seconds` (at least one sprite) and says whether all are ready; called again, it goes on.
    bool prepareScene(double seconds);
    // Whether draw() prepares a little of the scene each frame (the default).
    void setPreparing(bool on) { preparing_ = on; }

    // Drawn after the scene, in the order added; removed with the returned id.
    using Overlay = std::function<void(Canvas&)>;
    int addOverlay(Overlay overlay);
    void removeOverlay(int id);

    // Joining and leaving take constant time: pooled objects come and go every frame.
    void add(Drawable& d);
    void remove(Drawable& d);
    std::size_t drawableCount() const { return drawables_.size(); }

private:
    struct Sorted {
        DrawOrderKey key;
        Drawable* drawable;
    };
    void sortDrawables(const Camera* camera);
    bool prepare(const Camera* camera, double seconds);
    void paint(Canvas& canvas, const Camera* camera, float scale, float rasterScale);

    Engine& engine_;
    Canvas* canvas_ = nullptr;
    std::uint64_t shown_ = 0;  // signature of the frame the attached canvas shows
    std::atomic<bool> redraw_{true};
    bool drewLast_ = false;
    std::uint64_t framesDrawn_ = 0;
    // Live drawables in no order; each knows its slot. Only live (between onEnable and
    // onDisable) drawables are here, so the pointers never dangle.
    std::vector<Drawable*> drawables_;
    std::vector<Sorted> order_;  // the frame's draw order, kept to reuse its storage
    // Shared, so the frame's snapshot (an overlay may add or remove overlays) copies no
    // functions and allocates nothing.
    std::vector<std::pair<int, std::shared_ptr<const Overlay>>> overlays_;
    std::vector<std::pair<int, std::shared_ptr<const Overlay>>> overlaysDrawn_;
    int nextOverlay_ = 1;
    DrawingResolution resolution_;
    // The sprites prepareScene() still has to prepare, in the scene's order; rebuilt for each
    // scene and screen size.
    std::vector<std::pair<Sprite, Vec2>> toPrepare_;
    std::size_t prepared_ = 0;
    bool preparing_ = true;
    std::uint64_t preparedFor_ = 0;  // the scene, screen and camera the list was made for
};

}  // namespace engine

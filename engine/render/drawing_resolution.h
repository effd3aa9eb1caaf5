#pragma once
// How finely the scene is drawn: a share of the canvas's pixels that follows what the device
// keeps up with. A phone's screen at three device pixels per point has more pixels than its
// graphics can fill sixty times a second through layers of full-screen backdrops, and more than
// anyone sees in a moving picture held at arm's length; the interface (counters, buttons, text)
// is always drawn at the canvas's own resolution, so it stays sharp whatever the scene does.
//
// Where memory is short (a phone's page), the scene is never drawn finer than a ceiling
// (kPhoneScenePixels tall) and its pictures are rasterised for it, so their memory does not
// grow with the screen's density. Below the ceiling (the canvas itself without one), the
// drawing scale steps down while frames miss their budget and back up after a quiet stretch,
// never below kLeastScenePixels tall (or the ceiling, on a small screen). A level tried again
// that proves too slow waits twice as long before the next try; a step down that does not
// halve the late frames is taken back and not tried for kMostQuietFrames (the frames are late
// for another reason, and drawing the scene apart costs a stretch of the play area). Stepping
// changes only the size the scene is drawn at, not its pictures, so a step costs no
// rasterising.
//
// Fed one frame's length at a time (no clock of its own), so tests feed it.
#include <cstdint>

namespace engine {

class DrawingResolution {
public:
    // Twice and a half the height of the 640-point screens the game was laid out on: finer than
    // a moving picture shows, and what keeps a ratio-3 phone's pictures within its memory.
    static constexpr int kPhoneScenePixels = 1600;
    static constexpr int kLeastScenePixels = 960;
    // Each level draws this share of the one above's height (about 70 % of its pixels).
    static constexpr float kStep = 0.84f;
    // A frame is slow past this share of the display's refresh interval.
    static constexpr double kSlowShare = 1.25;
    // Frames judged together; this many slow ones in a window step down.
    static constexpr int kWindowFrames = 30;
    static constexpr int kSlowFramesToStepDown = 4;
    // Quiet frames (a window with at most one slow frame each) before stepping up, doubling
    // after a failed try, up to kMostQuietFrames.
    static constexpr int kQuietFrames = 240;
    static constexpr int kMostQuietFrames = 3840;
    // Longer frames are a load, a hidden page or a debugger, not the drawing: not counted.
    static constexpr double kIgnoredSeconds = 0.25;

    // Off, everything is drawn at the canvas's resolution (screenshots, headless runs).
    void enable(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // The ceiling's height in pixels; 0, the default, for none.
    void setMostScenePixels(int pixels);

    // The canvas's play area height in pixels; a new size starts again from the ceiling.
    void setScreenHeight(int pixels);
    void setRefreshHz(double hz);

    // The scene's pictures are rasterised at this share of their drawn size.
    float rasterScale() const { return enabled_ ? ceiling_ : 1.0f; }
    // The scene is drawn at this share of the canvas's pixels (at most rasterScale()).
    float scale() const { return enabled_ ? ceiling_ * levelScale(level_) : 1.0f; }
    int level() const { return level_; }
    int lowestLevel() const { return lowest_; }

    // One frame of `seconds`, from the start of the last to the start of this one.
    void frame(double seconds);

private:
    static float levelScale(int level);
    void startWindow();
    void stepDown();

    bool enabled_ = false;
    int most_ = 0;
    int height_ = 0;
    float ceiling_ = 1.0f;
    int level_ = 0;   // 0 is the ceiling, each further level one kStep down
    int lowest_ = 0;  // the lowest level the floor allows
    double slowSeconds_ = 1.25 / 60.0;
    int windowFrames_ = 0;
    int windowSlow_ = 0;
    int quietFrames_ = 0;
    int quietNeeded_ = kQuietFrames;
    bool trying_ = false;         // the level was just stepped up to: slow, it is given up at once
    bool probing_ = false;        // the level was just stepped down to: judged on its first window
    double slowShareBefore_ = 0;  // the late frames' share that made the step
    int heldFrames_ = 0;          // no step down for this many frames
};

}  // namespace engine

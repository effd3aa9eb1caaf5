#pragma once
// Pacing frames when presenting does not wait for the display: without vsync (SDL's software
// renderer, or a driver that refuses it) a static screen would otherwise be drawn as fast as the
// processor allows and keep a core busy for nothing.
namespace engine {

// Refresh rate assumed when the display does not report one.
constexpr double kDefaultRefreshHz = 60.0;

// Seconds to wait before the next frame begins, given the seconds since this frame began (less
// than zero counts as zero), the
// display's refresh rate in hertz (zero, negative or absurd: kDefaultRefreshHz) and whether
// presenting already waits for the display (then nothing is added). Never negative: a frame that
// ran late starts the next one at once.
double framePause(double sinceFrameStart, double refreshHz, bool presentIsPaced);

// Whether `frames` frames that took `seconds` in all were held back by the display. A renderer may
// claim vsync and still present at once (SDL's software renderer claims it whenever asked, and
// a display server without a screen ignores it), so the window checks what it was promised.
// Frames well under a refresh apart on average were not paced; none yet counts as paced.
bool presentLooksPaced(double seconds, int frames, double refreshHz);

}  // namespace engine

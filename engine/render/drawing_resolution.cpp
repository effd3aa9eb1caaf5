#include "engine/render/drawing_resolution.h"

#include <algorithm>
#include <cmath>

#include "engine/render/frame_pacing.h"

namespace engine {

float DrawingResolution::levelScale(int level) {
    return std::pow(kStep, float(level));
}

void DrawingResolution::setMostScenePixels(int pixels) {
    most_ = std::max(pixels, 0);
    const int height = height_;
    height_ = -1;
    setScreenHeight(height);
}

void DrawingResolution::setScreenHeight(int pixels) {
    if (pixels == height_) return;
    height_ = pixels;
    ceiling_ = most_ > 0 && pixels > most_ ? float(most_) / float(pixels) : 1.0f;
    const float top = ceiling_ * float(std::max(pixels, 1));
    lowest_ = 0;
    while (top * levelScale(lowest_ + 1) >= float(kLeastScenePixels)) ++lowest_;
    level_ = 0;
    quietNeeded_ = kQuietFrames;
    quietFrames_ = 0;
    trying_ = false;
    probing_ = false;
    heldFrames_ = 0;
    startWindow();
}

void DrawingResolution::setRefreshHz(double hz) {
    if (!(std::isfinite(hz) && hz >= 1.0 && hz <= 1000.0)) hz = kDefaultRefreshHz;
    slowSeconds_ = kSlowShare / hz;
}

void DrawingResolution::startWindow() {
    windowFrames_ = 0;
    windowSlow_ = 0;
}

void DrawingResolution::stepDown() {
    // A level just tried that cannot keep up is left at once, and tried later still.
    if (trying_) quietNeeded_ = std::min(quietNeeded_ * 2, kMostQuietFrames);
    trying_ = false;
    probing_ = true;
    slowShareBefore_ = double(windowSlow_) / double(std::max(windowFrames_, 1));
    ++level_;
    quietFrames_ = 0;
    startWindow();
}

void DrawingResolution::frame(double seconds) {
    if (!enabled_ || !(seconds >= 0) || seconds > kIgnoredSeconds) return;
    ++windowFrames_;
    if (seconds > slowSeconds_) ++windowSlow_;
    if (heldFrames_ > 0) --heldFrames_;
    const bool canStep = level_ < lowest_ && heldFrames_ == 0;
    if (!probing_ && canStep && windowSlow_ >= kSlowFramesToStepDown) return stepDown();
    if (windowFrames_ < kWindowFrames) return;
    // A step down is judged on the whole window after it: frames late for another reason
    // than the drawing (the processor, the browser's own compositing) are not helped by a
    // coarser scene, which only costs its stretching. That step is taken back, and the scene
    // stays as it is for a long while.
    if (probing_) {
        probing_ = false;
        const double share = double(windowSlow_) / double(windowFrames_);
        if (share >= 0.5 * slowShareBefore_) {
            --level_;
            heldFrames_ = kMostQuietFrames;
            quietFrames_ = 0;
            return startWindow();
        }
        if (canStep && windowSlow_ >= kSlowFramesToStepDown) return stepDown();
    }
    // A whole window kept up: a level tried holds, and the quiet stretch grows.
    trying_ = false;
    quietFrames_ = windowSlow_ <= 1 ? quietFrames_ + windowFrames_ : 0;
    startWindow();
    if (level_ > 0 && quietFrames_ >= quietNeeded_) {
        --level_;
        trying_ = true;
        quietFrames_ = 0;
    }
}

}  // namespace engine

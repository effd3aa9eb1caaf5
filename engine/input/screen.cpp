/*
 * Stores the clamped size before raising onResize, so handlers that read the screen see the new
 * values; an unchanged size raises nothing.
 */
#include "engine/input/screen.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

void Screen::setSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    onResize.raise();
}

Screen& screen() {
    return Engine::current().service<Screen>();
}

}  // namespace engine

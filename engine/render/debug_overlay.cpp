/*
 * Shows frame times and counters in a text panel, drawn by a callback registered with the
 * renderer. The timings are updated at each frame's end even while the panel is hidden, so they
 * are current once it is toggled on. The callback builds its text afresh on each visible draw.
 */
#include "engine/render/debug_overlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"

namespace engine {

DebugOverlay::DebugOverlay(Engine& engine) : engine_(engine) {
    overlayId_ = engine.system<Renderer>().addOverlay([this](Canvas& canvas) {
        if (!visible_) return;
        const float size = std::max(14.0f, float(canvas.height()) / 60.0f);
        const auto text = lines();
        float width = size * 12;
        // The y axis points up, so the panel hangs from the canvas height. At 1080 pixels high,
        // size is 18 and two lines give a panel 2 * 22.5 + 9 = 54 pixels tall.
        canvas.fillRect({0, float(canvas.height()) - size * 1.25f * float(text.size()) - size / 2},
                        {width, float(canvas.height())}, {0, 0, 0, 0.6f});
        float y = float(canvas.height()) - size / 4;
        for (const auto& line : text) {
            canvas.drawText(line, FontStyle::Normal, size, {size / 2, y}, {0.6f, 1, 0.6f, 1});
            y -= size * 1.25f;
        }
    });
}

DebugOverlay::~DebugOverlay() {
    // The callback captures this, so it must not outlive the overlay. The renderer may already be
    // gone here.
    if (auto* renderer = engine_.findSystem<Renderer>()) renderer->removeOverlay(overlayId_);
}

void DebugOverlay::addCounter(std::string name, std::function<long long()> value) {
    counters_.emplace_back(std::move(name), std::move(value));
}

void DebugOverlay::endFrame(Engine& engine) {
    double step = engine.clock().unscaledStep();
    // The first step seeds the average, which would otherwise climb slowly from zero.
    averageFrame_ = averageFrame_ == 0 ? step : averageFrame_ * 0.95 + step * 0.05;
    // The peak fades by 1% a frame: a 50 ms spike reads about 25 ms after 69 quick frames.
    worstFrame_ = std::max(worstFrame_ * 0.99, step);
}

std::vector<std::string> DebugOverlay::lines() const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "frame %.1f ms (worst %.1f)", averageFrame_ * 1000.0,
                  worstFrame_ * 1000.0);
    std::vector<std::string> out{buffer, "objects " + std::to_string(engine_.objectCount())};
    for (const auto& [name, value] : counters_) out.push_back(name + " " + std::to_string(value()));
    return out;
}

}  // namespace engine

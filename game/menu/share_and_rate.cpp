/*
 * Sets up the two labels in onBegin, then works from onFrame: it refits the labels when their
 * boxes change and, while a share is open, asks the platform what became of it. Share starts that
 * polling by setting _sharing, and noteShareOutcome ends it with the first answer that is not
 * Pending. The note's timed hiding runs as a routine, so no frame code counts it down.
 */
#include "game/menu/share_and_rate.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/time/routine.h"
#include "game/menu/store_settings.h"
#include "game/run/all_game_controller.h"
#include "game/run/number_format.h"

namespace game {
namespace {

using engine::Vec2;

void russianButtonText(const engine::Ref<engine::UIText>& text, const std::string& value) {
    if (!text) return;
    text->text = value;
    text->fontSize = 100;
    text->maxSize = 100;
    text->fontStyle = engine::FontStyle::Bold;
}

// A label's box in canvas pixels, the space its best fit is found in.
Vec2 canvasBox(const engine::UIText& text) {
    // Without a view the box comes out as zero.
    auto view = text.view(engine::Camera::main().get());
    return text.worldSize() * (view ? view->canvasPerUnit : 0.0f);
}

}  // namespace

std::string ShareAndRate::storeAddress() {
    const std::string address = store_build::kStoreAddress;
    return address.empty() ? engine::platform::pageAddress() : address;
}

void ShareAndRate::onBegin() {
    // Without the game-wide controller (a scene opened on its own) the scene's English stays.
    auto game = AllGameController::instance();
    if (game && textsInRussian()) {
        russianButtonText(shareO, game->strShareRus);
        russianButtonText(rateO, game->strRateRus);
    }
    // Read after the Russian layout, which changes maxSize. It stays 0 if either label is missing,
    // and that turns the fitting off.
    if (shareO && rateO) _largest = std::max(shareO->maxSize, rateO->maxSize);
    fitLabelsToOneSize();
}

void ShareAndRate::onFrame() {
    fitLabelsToOneSize();
    if (_sharing) noteShareOutcome();
}

void ShareAndRate::fitLabelsToOneSize() {
    if (!shareO || !rateO || !shareO->bestFit || !rateO->bestFit || _largest == 0) return;
    Vec2 share = canvasBox(*shareO), rate = canvasBox(*rateO);
    // This runs every frame, so unchanged boxes end the work here.
    if (share == _fitFor && rate == _fitForRate) return;
    _fitFor = share;
    _fitForRate = rate;
    // Each label's own best fit from the common ceiling; the smaller fits both.
    shareO->maxSize = rateO->maxSize = _largest;
    // Both ceilings were just put back to _largest; otherwise the last shared size would cap the
    // search and the labels could not grow again. Fits of 80 and 64 give 64 for both.
    int shared = std::min(shareO->shownFontSize(), rateO->shownFontSize());
    shareO->maxSize = rateO->maxSize = shared;
}

void ShareAndRate::Rate() {
    engine::platform::openAddress(storeAddress());
}

void ShareAndRate::Share() {
    engine::log::info("Place share code here");
    auto game = AllGameController::instance();
    if (!game) return;
    engine::platform::share(localised(game->strShareText, game->strShareTextRus) +
                            formatD2(game->highScore));
    _sharing = true;
    // Asked at once for a platform that already knows; a Pending answer leaves _sharing set, and
    // onFrame asks again.
    noteShareOutcome();
}

void ShareAndRate::noteShareOutcome() {
    using engine::platform::ShareOutcome;
    const ShareOutcome outcome = engine::platform::shareOutcome();
    if (outcome == ShareOutcome::Pending) return;
    _sharing = false;
    if (outcome == ShareOutcome::Sheet) engine::log::info("Shared through the share sheet");
    if (outcome == ShareOutcome::Failed) engine::log::info("Nothing shared or copied");
    if (outcome != ShareOutcome::Copied) return;
    engine::log::info("Share line copied to the clipboard");
    auto game = AllGameController::instance();
    if (!game || !shareNote) return;
    shareNote->text = localised(game->strShareCopied, game->strShareCopiedRus);
    shareNote->object().setActive(true);
    // Without this, a second copy made 2 seconds after the first would have its note hidden after
    // half a second.
    stopRoutine(_note);
    _note = startRoutine(hideNoteLater());
}

engine::Routine ShareAndRate::hideNoteLater() {
    co_await engine::wait(kNoteSeconds);
    // Checked again, as the label may have gone during the wait.
    if (shareNote) shareNote->object().setActive(false);
}

}  // namespace game

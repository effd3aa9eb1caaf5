/*
 * Puts Russian captions on the two buttons when that language is in use, and answers their presses
 * through the platform layer: one opens an address, the other fills the clipboard and shows a
 * note. A routine hides the note, and its id is kept so that a new press can replace it.
 */
#include "game/menu/share_and_rate.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/time/routine.h"
#include "game/menu/store_settings.h"
#include "game/run/all_game_controller.h"
#include "game/run/number_format.h"

namespace game {
namespace {

void russianButtonText(const engine::Ref<engine::UIText>& text, const std::string& value) {
    if (!text) return;
    text->text = value;
    text->fontSize = 100;
    text->maxSize = 100;
    text->fontStyle = engine::FontStyle::Bold;
}

}  // namespace

std::string ShareAndRate::storeAddress() {
    return store_build::kStoreAddress;
}

void ShareAndRate::onBegin() {
    // Without the game-wide controller (a scene opened on its own) the scene's English stays.
    auto game = AllGameController::instance();
    if (!game || !textsInRussian()) return;
    russianButtonText(shareO, game->strShareRus);
    russianButtonText(rateO, game->strRateRus);
}

void ShareAndRate::Rate() {
    engine::platform::openAddress(storeAddress());
}

void ShareAndRate::Share() {
    engine::log::info("Place share code here");
    auto game = AllGameController::instance();
    // The text and the best time both come from the controller, so without it the clipboard is
    // left as it was.
    if (!game) return;
    engine::platform::setClipboardText(localised(game->strShareText, game->strShareTextRus) +
                                       formatD2(game->highScore));
    if (!shareNote) return;
    shareNote->text = localised(game->strShareCopied, game->strShareCopiedRus);
    shareNote->object().setActive(true);
    // Otherwise a second press 2 seconds after the first would lose its note half a second later,
    // when the first routine's 2.5 seconds run out.
    stopRoutine(_note);
    _note = startRoutine(hideNoteLater());
}

engine::Routine ShareAndRate::hideNoteLater() {
    co_await engine::wait(kNoteSeconds);
    if (shareNote) shareNote->object().setActive(false);
}

}  // namespace game

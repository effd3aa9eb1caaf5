/*
 * Switches the drag line off at once when the saved flag is set; otherwise fills in its text and
 * watches the first touch until it moves.
 */
#include "game/player/first_run_hint.h"

#include "engine/engine.h"
#include "engine/input/input.h"
#include "game/core/s_player_prefs.h"
#include "game/run/all_game_controller.h"

namespace game {

bool FirstRunHint::seen() {
    return SPlayerPrefs::GetInt(SEEN_KEY, 0) != 0;
}

void FirstRunHint::onBegin() {
    _text = findComponent<engine::UIText>();
    if (seen()) {
        object().setActive(false);
        return;
    }
    auto game = AllGameController::instance();
    _text->text = localised(game->strDragHint, game->strDragHintRus);
}

void FirstRunHint::onFrame() {
    const auto& touch = engine::input().firstTouch();
    // A tap or a resting finger leaves the flag unset, so the next run still counts as the first.
    if (touch && touch->phase == engine::TouchPhase::Moved) hide();
}

void FirstRunHint::hide() {
    _dragged = true;
    SPlayerPrefs::SetInt(SEEN_KEY, 1);
    SPlayerPrefs::Save();
    object().setActive(false);
}

}  // namespace game

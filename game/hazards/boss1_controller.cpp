/*
 * Looks up the boss world's key flag through the score singleton, giving an empty reference
 * without one.
 */
#include "game/hazards/boss1_controller.h"

#include "engine/scene/scene_object.h"
#include "game/run/score.h"

namespace game {

engine::Ref<Boss1Controller> Boss1Controller::find() {
    auto score = Score::instance();
    if (!score) return {};
    return score->object().findComponent<Boss1Controller>();
}

}  // namespace game

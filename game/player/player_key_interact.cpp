/*
 * Takes one key through waiting, following and hiding, using the boss controller's iskey to tell a
 * pickup from a use. Interact raises iskey and sets gotoplayer and todie together; onFrame then
 * moves the key after the player until iskey is 0 again, which it takes to mean that the key has
 * been used. Both flags are then cleared, so the same object can be picked up again.
 */
#include "game/player/player_key_interact.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/extensions.h"
#include "game/core/point_within_bounds.h"
#include "game/core/tags.h"
#include "game/hazards/boss1_controller.h"
#include "game/hazards/move_from_runner.h"
#include "game/run/score.h"

namespace game {

void PlayerKeyInteract::onBegin() {
    _player = engine::findObjectWithTag(tags::kPlayer);
    _nextSearch = 0;
    findFigure();
}

void PlayerKeyInteract::findFigure() {
    // Kept while it stays in play: the figure is one object for the whole boss run.
    if (cagObjj && cagObjj->activeInHierarchy() && _figureCourse) return;
    const double now = engine::clock().time();
    // A search at time 10.0 that finds nothing bars the next one until 10.5; onBegin zeroes
    // _nextSearch so that its own search is not held back.
    if (now < _nextSearch) return;
    _nextSearch = now + kSearchSeconds;
    cagObjj = engine::findObjectWithTag(tags::kCagedFigure);
    _figureCourse = cagObjj ? cagObjj->findComponent<MoveFromRunner>() : nullptr;
}

bool PlayerKeyInteract::figureAtRest() const {
    return cagObjj && cagObjj->activeInHierarchy() && _figureCourse &&
           _figureCourse->move == MoveFromRunner::kStopped;
}

void PlayerKeyInteract::showKey(bool shown) {
    if (auto renderer = findComponent<engine::SpriteRenderer>()) renderer->setEnabled(shown);
}

void PlayerKeyInteract::Interact(engine::SceneObject& interacted) {
    engine::log::info(interacted.tag());
    if (!interacted.hasTag(tags::kPlayerToucher)) return;
    auto boss = Boss1Controller::find();
    if (!boss || boss->iskey != 0 || type != 0 || todie || !figureAtRest()) return;
    // Raised together with todie, because onFrame reads todie with iskey at 0 as a key already
    // used.
    boss->iskey = 1;
    gotoplayer = true;
    todie = true;
}

void PlayerKeyInteract::onFrame() {
    auto boss = Boss1Controller::find();
    if (!boss) return;  // outside the boss world the key has nothing to open
    engine::Placement& place = placement();
    if (gotoplayer && _player) {
        const engine::Vec3 p = _player->placement().position();
        const engine::Vec3 target{p.x + kOffsetX, p.y + kOffsetY, p.z};
        // With a frame of 0.02 s and a multiplier of 1.5 the step is 15 * 0.02 * 1.5 = 0.45 units.
        const float step = kSpeed * engine::clock().step() * Score::instance()->timeMultiplier;
        place.setPosition(engine::moveTowards(place.position(), target, step));
    }
    if (todie && boss->iskey == 0) {
        gotoplayer = false;
        todie = false;
        showKey(false);
        float w = 0, h = 0;
        if (auto renderer = findComponent<engine::SpriteRenderer>()) {
            w = Extensions::Width(*renderer);
            h = Extensions::Height(*renderer);
        }
        const engine::Vec2 at = PointWithinBounds::GetRandomWithinBounds(w, h);
        place.setPosition({at.x, at.y, place.position().z});
    }
    findFigure();
    if (!todie && !gotoplayer && figureAtRest()) showKey(true);
}

}  // namespace game

/*
 * Animates the menu scene as a small state machine advanced once per frame. onCreate tells a first
 * visit from a return and parks the title and controls away from their resting places; onBegin
 * records the starting positions from which the waypoints are measured and may skip straight to
 * the chase. The stages in onFrame mainly choose targets, and the steps after the switch move the
 * player and both enemies toward them.
 */
#include "game/menu/move_player.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_image.h"
#include "game/run/all_game_controller.h"

namespace game {
namespace {

engine::Vec3 positionOf(const engine::Ref<engine::SceneObject>& object) {
    return object ? object->placement().position() : engine::Vec3{};
}

void place(const engine::Ref<engine::SceneObject>& object, engine::Vec3 at) {
    if (object) object->placement().setPosition(at);
}

void stepTowards(const engine::Ref<engine::SceneObject>& object, engine::Vec3 target,
                 float maxStep) {
    if (object) place(object, engine::moveTowards(positionOf(object), target, maxStep));
}

}  // namespace

float MovePlayer::GetScreenWidth() {
    auto camera = engine::Camera::main();
    const engine::Screen& screen = engine::screen();
    if (!camera || screen.height() <= 0) return 0;
    // A size of 5 on a 1920 by 1080 screen gives about 8.9. The test above keeps a screen without
    // height from dividing by zero.
    return camera->orthographicSize * float(screen.width()) / float(screen.height());
}

float MovePlayer::GetScreenHeight() {
    auto camera = engine::Camera::main();
    return camera ? camera->orthographicSize : 0;
}

void MovePlayer::onCreate() {
    const AllGameController& game = *AllGameController::instance();
    IsBack = game.isFromGame;
    if (game.unlockedLastWorld > 0) IsBack = true;
    engine::log::info("0");
    // Resting places are recorded before the objects are moved away, because the chase stage
    // slides them back to these; the title comes to rest 0.1 lower than the scene put it.
    labelPos = positionOf(Label);
    labelPos.y -= 0.1f;
    uiPos = positionOf(UI);
    const float h = GetScreenHeight();
    if (!IsBack) {
        if (BackgroundB) BackgroundB->setActive(false);
        place(Label, {labelPos.x, h + 12, labelPos.z});
        place(UI, {uiPos.x, -40 - h, uiPos.z});
    } else {
        // Parked nearer than on a first visit, the title by 4 units and the controls by 27, so
        // both arrive sooner.
        place(Label, {labelPos.x, h + 8, labelPos.z});
        place(UI, {uiPos.x, -13 - h, uiPos.z});
    }
}

void MovePlayer::onBegin() {
    engine::log::info("+");
    plPos = positionOf(player);
    e1Pos = positionOf(enemy1);
    e2Pos = positionOf(enemy2);
    time = 0;
    move = 0;
    if (IsBack) {
        move = 3;
        // Once the character stands here no arrival test matches, as t2 is 3 units to the right,
        // so no lap begins.
        aaa = {plPos.x - 23, plPos.y, plPos.z};
        place(player, {e1Pos.x - 0.5f, e1Pos.y, e1Pos.z});
    }
}

void MovePlayer::onFrame() {
    if (!player) return;
    const double now = engine::clock().time();
    const float dt = engine::clock().step();
    const engine::Vec3 p = positionOf(player);
    const float w = GetScreenWidth();
    // t1 and t2 borrow the character's current height, so only x decides arrival there. The others
    // fix y as well, which gives the passes of a lap different heights. A lap runs t2, t3, t4, t5
    // and back to t2.
    const engine::Vec3 t1{plPos.x + 3.1f, p.y, p.z};
    const engine::Vec3 t2{plPos.x - 20, p.y, p.z};
    const engine::Vec3 t3{w + 20, plPos.y - 1.7f, p.z};
    const engine::Vec3 t4{plPos.x - 18, plPos.y + 1.8f, p.z};
    const engine::Vec3 t5{w + 18, plPos.y + 3.5f, p.z};
    engine::Vec3 e1{e1Pos.x - 3.3f, e1Pos.y, positionOf(enemy1).z};
    engine::Vec3 e2{e2Pos.x - 4.2f, e2Pos.y + 1, positionOf(enemy2).z};

    switch (move) {
        case 0:
            move = 1;
            aaa = t1;
            break;
        case 1:
            if (engine::samePoint(p, t1)) {
                time = now;
                if (auto image = player->findComponent<engine::UIImage>())
                    image->setSprite(engine::resources::loadSprite("Backgrounds/BGmainplayerSd"));
                move = 2;
            }
            break;
        case 2:
            e1 = p;
            e2 = {p.x, p.y - 1.5f, p.z};
            if (now > time + kCaughtSeconds) {
                move = 3;
                aaa = t2;
                time = now;
            }
            break;
        default: {
            // time holds the start of the flight, or 0 for a returning player, whose window is
            // therefore counted from the clock's zero.
            if (BackgroundB && time + 1.8 < now && now < time + 5) BackgroundB->setActive(true);
            e1 = {p.x, p.y + 0.4f, p.z};
            e2 = {p.x, p.y - 1.5f, p.z};
            speed = kChaseSpeed;
            stepTowards(Label, labelPos, 9 * dt);
            stepTowards(UI, uiPos, 16 * dt);
            if (engine::samePoint(p, t2))
                aaa = t3;
            else if (engine::samePoint(p, t3))
                aaa = t4;
            else if (engine::samePoint(p, t4))
                aaa = t5;
            else if (engine::samePoint(p, t5))
                aaa = t2;
            break;
        }
    }
    stepTowards(player, aaa, speed * dt);
    const bool caught = move == 2;
    // While the character stands caught the enemies are the faster ones and close in. In the chase
    // they are slower: at 6.8 they follow at 6.1 and 6.3.
    stepTowards(enemy1, e1, (caught ? speed + 2 : speed - 0.7f) * dt);
    stepTowards(enemy2, e2, (caught ? speed + 2.7f : speed - 0.5f) * dt);
}

}  // namespace game

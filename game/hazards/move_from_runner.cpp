/*
 * Moves a figure through its waypoints as a small state machine. Each frame onFrame() asks
 * target() for the current stage's goal, steps towards it and on arrival calls reached(), which
 * picks the next stage, rests or gives the object to the pool. Enabling and disabling save and
 * restore the stage, and also maintain the shared list of tagged runners that runnersInPlay()
 * hands out.
 */
#include "game/hazards/move_from_runner.h"

#include "engine/engine.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/placement.h"
#include "game/core/object_pool.h"
#include "game/core/tags.h"
#include "game/run/score.h"
#include "game/services/gpgs_ids.h"

namespace game {

float MoveFromRunner::GetScreenWidth() {
    auto camera = engine::Camera::main();
    engine::Screen& screen = engine::screen();
    // Half height times aspect ratio: a half height of 5 on a 1600 × 800 screen gives 10.
    return camera->orthographicSize * float(screen.width()) / float(screen.height());
}

float MoveFromRunner::GetScreenHeight() {
    return engine::Camera::main()->orthographicSize;
}

namespace {
std::vector<engine::Ref<engine::SceneObject>>& runners() {
    static std::vector<engine::Ref<engine::SceneObject>> list = [] {
        std::vector<engine::Ref<engine::SceneObject>> l;
        l.reserve(8);
        return l;
    }();
    return list;
}
}  // namespace

const std::vector<engine::Ref<engine::SceneObject>>& MoveFromRunner::runnersInPlay() {
    return runners();
}

void MoveFromRunner::onEnable() {
    _moveInPlay = move;
    if (object().tag() != tags::kRedRunner) return;
    auto& list = runners();
    // Runners of ended scenes read none; drop them so the list stays as short as what plays.
    std::erase_if(list, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
    list.emplace_back(object());
}

void MoveFromRunner::onDisable() {
    move = _moveInPlay;
    std::erase_if(runners(), [this](const engine::Ref<engine::SceneObject>& r) {
        return !r || r.get() == &object();
    });
}

void MoveFromRunner::onCreate() {
    _player = engine::findObjectWithTag(tags::kPlayer);
}

bool MoveFromRunner::target(engine::Vec3 p, float z, engine::Vec3& out) const {
    // Three units left of the player, with the height mirrored about y = 1: a player at (2, 3)
    // gives (-1, -1).
    const engine::Vec3 fallback{p.x - 3, 2 - p.y, z};
    if (goaway == 0) {
        switch (move) {
            case kStopped:
                return false;
            case 1:
                out = {p.x + 5, p.y - 4, z};
                return true;
            case 2:
                out = {p.x - 4, 6 - p.y, z};
                return true;
            case 3:
                // Depends on the view and not on the player: a half width of 10 gives x = 15.
                out = {GetScreenWidth() + 5, 0, z};
                return true;
            default:
                out = fallback;
                return true;  // stage 0 and unknown stages
        }
    }
    out = move == 1 ? engine::Vec3{-5 - GetScreenWidth(), 0, z} : fallback;
    return true;
}

void MoveFromRunner::reached() {
    Score& score = *Score::instance();
    if (goaway == 0) {
        if (move >= 0 && move < 3) {
            ++move;
        } else if (move == 3 && score.levelNumber == 1) {
            // At rest target() returns false, so reached() is not called again and the achievement
            // is requested once per course.
            move = kStopped;
            score.AchieveNow(GPGSIds::achievement_help_your_brothers, 30);
        }
        return;
    }
    if (move == 0) {
        move = 1;
    } else if (move == 1) {
        // By now the escape has passed both its stages, 0 near the player and 1 off to the left.
        ObjectPool::instance()->PoolObject(object());
        score.AchieveNow(GPGSIds::achievement_help_your_brothers, 30);
    }
}

void MoveFromRunner::onFrame() {
    // Without a player (it has died) there is no course to run.
    if (!_player) return;
    engine::Placement& place = placement();
    engine::Vec3 here = place.position();
    engine::Vec3 goal;
    // Waypoints set relative to the player are worked out afresh each frame, so they shift as the
    // player moves and a stage ends only when the figure catches up with its goal.
    if (!target(_player->placement().position(), here.z, goal)) return;
    const float step =
        moveUnitsPerSecond * engine::clock().step() * Score::instance()->timeMultiplier;
    here = engine::moveTowards(here, goal, step);
    place.setPosition(here);
    if (engine::samePoint(here, goal)) reached();
}

}  // namespace game

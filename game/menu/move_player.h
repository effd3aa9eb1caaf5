#pragma once
// The main menu's little scene: on a first visit the character steps forward, the two enemies
// close in, it looks scared for a moment and flees, and the title and the menu controls slide
// into place; then it keeps running across the screen with the enemies behind it. A returning
// player (after a run, or with a further world open) skips to the chase: the controls slide in
// at once and the character runs off to the left and waits there.
//
// Plays on game time, not on the run's speed factor. Arrival at a waypoint is exact because
// a step that would pass its target ends on it.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class MovePlayer : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MovePlayer";
    static constexpr float kChaseSpeed = 6.8f;
    static constexpr double kCaughtSeconds = 0.9;

    engine::Ref<engine::SceneObject> player, enemy1, enemy2, Label, UI, BackgroundB;
    float speed = 2.5f;

    static void describe(engine::Settings<MovePlayer>& s) {
        s.field("player", &MovePlayer::player)
            .field("enemy1", &MovePlayer::enemy1)
            .field("enemy2", &MovePlayer::enemy2)
            .field("Label", &MovePlayer::Label)
            .field("UI", &MovePlayer::UI)
            .field("BackgroundB", &MovePlayer::BackgroundB)
            .field("speed", &MovePlayer::speed)
            .range(0, 100);
    }

    // 0 start, 1 stepping forward, 2 caught, 3 chase.
    int stage() const { return move; }
    bool isBack() const { return IsBack; }

protected:
    void onCreate() override;
    void onBegin() override;
    void onFrame() override;

private:
    static float GetScreenWidth();
    static float GetScreenHeight();

    double time = 0;
    int move = 0;
    engine::Vec3 plPos, e1Pos, e2Pos, uiPos, labelPos, aaa;
    bool IsBack = true;
};

}  // namespace game

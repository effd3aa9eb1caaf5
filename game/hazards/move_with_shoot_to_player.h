#pragma once
// The shooter and the blade: closes in on the player, fires a volley when near enough, backs
// off through the middle of the view while it reloads (2 s), and with its shots used up leaves
// to the right (kind 2 rams the player instead) and goes back to the pool at the side.
//
// Kinds (`type`): 1 shooter whose look follows its shots, 2 rammer, 3 blade (longer range),
// 4 shooter without looks; any other fires only its last pair and stays when empty.
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class MoveWithShootToPlayer : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MoveWithShootToPlayer";
    static constexpr double kReloadSeconds = 2;

    float moveUnitsPerSecond = 5;
    int ammo = 5;
    int type = 1;
    engine::Ref<engine::SceneObject> SpikePref;  // template of the spike (ShootPlayerSpike)

    static void describe(engine::Settings<MoveWithShootToPlayer>& s) {
        s.field("moveUnitsPerSecond", &MoveWithShootToPlayer::moveUnitsPerSecond)
            .range(0, 1000)
            .field("ammo", &MoveWithShootToPlayer::ammo)
            .range(0, 1000)
            .field("type", &MoveWithShootToPlayer::type)
            .field("SpikePref", &MoveWithShootToPlayer::SpikePref);
    }

    // Re-arms a re-used shooter: the shots it was made with, and the look of its kind. The
    // reload clock and the leaving state carry over.
    void Refresh();

    // Half the view's width and height in world units.
    static float GetScreenWidth();
    static float GetScreenHeight();

protected:
    void onCreate() override;
    void onFrame() override;

private:
    void MakeShoot(float dir);
    // Captures the shots it was made with and loads the looks: once, at creation or at the
    // first Refresh (a spawner may re-arm a copy that has never been active).
    void prepare();
    void SetLook(const engine::Sprite& look);
    float range() const { return type == 3 ? 5.0f : 2.5f; }

    bool _prepared = false;
    int initialammo = 5;
    double wait = 0;
    int goout = 0;
    engine::Ref<engine::SceneObject> _player;
    // The looks, loaded once so that a volley builds no path.
    engine::Sprite _look3, _look330, _look40, _look41, _lookBlade;
};

}  // namespace game

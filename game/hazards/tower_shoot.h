#pragma once
// The tower: walks up to the player once, then stands and fires a ring of seven spikes every
// two seconds until its shots are used up. It never walks again after its first ring. Given
// back to the pool it is made as new again (shots, walk and reload), since the spawners hand
// it out as it comes and place it outside the view.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class TowerShoot : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TowerShoot";
    static constexpr double kReloadSeconds = 2;
    // The ring's offsets in firing order; a ring stops early when the shots run out.
    static constexpr float kRing[] = {0, 90, 180, 270, 45, 125, 210};

    float moveUnitsPerSecond = 5;
    int ammo = 5;
    engine::Ref<engine::SceneObject> SpikePref;  // template of the spike (ShootPlayerSpike)

    static void describe(engine::Settings<TowerShoot>& s) {
        s.field("moveUnitsPerSecond", &TowerShoot::moveUnitsPerSecond)
            .range(0, 1000)
            .field("ammo", &TowerShoot::ammo)
            .range(0, 1000)
            .field("SpikePref", &TowerShoot::SpikePref);
    }

    // The shots it was made with.
    void Refresh() { ammo = initialammo; }

    // Half the view's width and height in world units.
    static float GetScreenWidth();
    static float GetScreenHeight();

protected:
    void onCreate() override;
    void onDisable() override;
    void onFrame() override;

private:
    void MakeShoot(float dir);

    int initialammo = 5;
    double wait = 0;
    bool isit = false;  // has fired: stands for good
    engine::Ref<engine::SceneObject> _player;
};

}  // namespace game

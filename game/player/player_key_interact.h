#pragma once
// The boss world's cage key. It shows once the caged figure has come to rest; the player's
// "ppl" child picks it up by touching it, and it then flies after the player. Once a cage has
// been opened with it (the boss world's key flag drops back to 0) it hides and moves to a new
// random place inside the view. Without a caged figure or the boss world's flag it stays
// inert; without a player (it has died) it stays where it is.
#include "game/player/interactable.h"

namespace game {

class MoveFromRunner;

class PlayerKeyInteract : public Interactable {
public:
    static constexpr std::string_view kTypeName = "PlayerKeyInteract";
    static constexpr float kSpeed = 15;  // world units per second, times the game speed
    static constexpr float kOffsetX = 0.1f, kOffsetY = -0.1f;
    // While no caged figure is found it is looked for again at this interval, not per frame.
    static constexpr double kSearchSeconds = 0.5;

    int type = 0;  // only a key of type 0 can be picked up
    bool gotoplayer = false;
    bool todie = false;

    static void describe(engine::Settings<PlayerKeyInteract>& s) {
        s.field("type", &PlayerKeyInteract::type)
            .field("gotoplayer", &PlayerKeyInteract::gotoplayer);
    }

    void Interact(engine::SceneObject& interacted) override;

protected:
    void onBegin() override;
    void onFrame() override;

private:
    // The caged figure's course when it is at rest; false without a figure.
    bool figureAtRest() const;
    void findFigure();
    void showKey(bool shown);

    engine::Ref<engine::SceneObject> _player;
    engine::Ref<engine::SceneObject> cagObjj;
    engine::Ref<MoveFromRunner> _figureCourse;
    double _nextSearch = 0;
};

}  // namespace game

#pragma once
// The boss world's shared flag for the cage key, on the score's object: 1 while the player
// carries the key, 0 otherwise. The key raises it; an opened cage lowers it.
#include "engine/scene/settings.h"
#include "game/core/startable.h"

namespace game {

class Boss1Controller : public Startable {
public:
    static constexpr std::string_view kTypeName = "Boss1Controller";
    int iskey = 0;

    static void describe(engine::Settings<Boss1Controller>&) {}

    void OnStart() override {}

    // The one on the score's object; none outside the boss world.
    static engine::Ref<Boss1Controller> find();
};

}  // namespace game

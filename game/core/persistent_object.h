#pragma once
// Keeps its object alive across scene loads, unless an object with the same tag and a smaller
// engine instance id already exists: then its own object is destroyed at once. So the first
// copy of a kept object wins when a scene that holds it is loaded again.
#include "engine/engine.h"

namespace game {

class PersistentObject : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PersistentObject";

protected:
    void onCreate() override;
};

}  // namespace game

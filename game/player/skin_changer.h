#pragma once
// Puts the selected character's picture on the player when the run starts; character 0 keeps
// the one the scene gives.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class SkinChanger : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "SkinChanger";
    static void describe(engine::Settings<SkinChanger>&) {}

protected:
    void onBegin() override;
};

}  // namespace game

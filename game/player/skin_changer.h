#pragma once
// Puts the selected character's picture on the player when the run starts; character 0, and a
// saved selection outside the catalogue, keep the one the scene gives (skin 0).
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

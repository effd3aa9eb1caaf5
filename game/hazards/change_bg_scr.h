#pragma once
// Shows, on the interface image of its object, the backdrop of the furthest world unlocked;
// with only the first world the image keeps its scene sprite.
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "engine/ui/ui_image.h"

namespace game {

class ChangeBGscr : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ChangeBGscr";
    static void describe(engine::Settings<ChangeBGscr>& s) { s.needs<engine::UIImage>(); }

protected:
    void onBegin() override;
};

}  // namespace game

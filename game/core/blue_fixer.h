#pragma once
// Gives its object an interface image drawn with an opaque white material colour, so that
// the image shows its sprite's own colours rather than a tinted material.
#include "engine/scene/component.h"

namespace game {

class BlueFixer : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BlueFixer";

protected:
    void onCreate() override;
};

}  // namespace game

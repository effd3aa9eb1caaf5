#pragma once
// Gives its object an interface image drawn with an opaque white material colour, so that
// the image shows its sprite's own colours rather than a tinted material.
#include "engine/scene/component.h"

namespace game {

class BlueFixer : public engine::Component {
protected:
    void onCreate() override;
};

}  // namespace game

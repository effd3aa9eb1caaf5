#pragma once
// Announces a hazard with a sound each time it comes into the camera view. The handler is on
// the object's BoundsCheck only while this component is enabled, so a pooled hazard that is
// taken out again has exactly one registration and sounds once per entry.
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"
#include "game/core/bounds_check.h"

namespace game {

class PlayClipWhenEnterBounds : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PlayClipWhenEnterBounds";
    engine::AudioClip clipOnEnterBounds;

    static void describe(engine::Settings<PlayClipWhenEnterBounds>& s) {
        s.field("clipOnEnterBounds", &PlayClipWhenEnterBounds::clipOnEnterBounds)
            .needs<BoundsCheck>();
    }

    void PlayClip();

protected:
    void onCreate() override;

private:
    engine::Ref<BoundsCheck> _boundsCheck;
};

}  // namespace game

#pragma once
// The click of a menu button: buttons in the scenes bind PlayButtonPressedAudioClip.
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class UIAudioClip : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIAudioClip";
    engine::AudioClip clipToPlayOnButtonPress;

    static void describe(engine::Settings<UIAudioClip>& s) {
        s.field("clipToPlayOnButtonPress", &UIAudioClip::clipToPlayOnButtonPress)
            .action("PlayButtonPressedAudioClip", &UIAudioClip::PlayButtonPressedAudioClip);
    }

    void PlayButtonPressedAudioClip();
};

}  // namespace game

#pragma once
// The volume settings of the sound output, beside the music player on its object. Volumes
// live as long as the object and are not saved; each change is announced through
// VolumeChanged, which the music player listens to.
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "game/audio/audio_channel.h"

namespace game {

class AudioSettingsPanel : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AudioSettingsPanel";
    engine::Event<> VolumeChanged;

    float masterVolume() const { return _masterVolume; }
    float effectsVolume() const { return _effectsVolume; }
    float musicVolume() const { return _musicVolume; }

    // Stores volumePercent, clamped to 0..1, as the channel's volume, then raises
    // VolumeChanged. For volume controls in scenes; the game's code never calls it.
    void SetVolume(AudioChannel channel, float volumePercent);

protected:
    void onCreate() override;

private:
    float _masterVolume = 1;
    float _effectsVolume = 1;
    float _musicVolume = 1;
};

}  // namespace game

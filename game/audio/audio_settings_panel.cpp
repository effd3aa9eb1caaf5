/*
 * Keeps three volume levels that all start at 1 and announces each store with one event, which
 * carries no values: listeners read the levels back.
 */
#include "game/audio/audio_settings_panel.h"

#include <algorithm>

namespace game {

void AudioSettingsPanel::onCreate() {
    _masterVolume = 1;
    _effectsVolume = 1;
    _musicVolume = 1;
}

void AudioSettingsPanel::SetVolume(AudioChannel channel, float volumePercent) {
    const float v = std::clamp(volumePercent, 0.0f, 1.0f);
    switch (channel) {
        case AudioChannel::Master:
            _masterVolume = v;
            break;
        case AudioChannel::SFX:
            _effectsVolume = v;
            break;
        case AudioChannel::Music:
            _musicVolume = v;
            break;
    }
    // Raised after the store, so handlers read the new level; it also fires when the level is
    // unchanged.
    VolumeChanged.raise();
}

}  // namespace game

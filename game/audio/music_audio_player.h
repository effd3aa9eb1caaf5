#pragma once
// The game's one sound output. Two looping 2D channels ("Audio Source 1" and "Audio Source 2",
// child objects made at creation) take turns carrying the music: Play puts the new track on
// the idle channel and cross-fades, over scaled game time, from the old one to it; effects
// play once on top of the current channel. Volumes come from the AudioSettingsPanel on the
// same object (one is added if the object has none) and the mute switch is the saved
// AllGameController::isMuted.
//
// The controller applies a saved mute while it is created, so in a scene the player's object
// comes before the controller's: a player created after that call would undo the mute.
#include <array>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/resources/resources.h"
#include "engine/time/routine.h"
#include "game/audio/audio_settings_panel.h"
#include "game/core/singleton.h"

namespace game {

class MusicAudioPlayer : public Singleton<MusicAudioPlayer> {
public:
    static constexpr std::string_view kTypeName = "MusicAudioPlayer";
    // The channel that carries the current music.
    engine::AudioSource& activeAudioSource() const;

    // Switches the music to `clip` (callers check it is set), cross-fading over fadeDuration
    // seconds of game time. The old track fades to silence and keeps running silently until
    // the next Play puts a new clip on its channel.
    void Play(engine::AudioClip clip, float fadeDuration);
    // Plays an effect once on the active channel at the effects volume. Its loudness follows
    // the channel, which this sets to the music volume (0 when muted): effects are silent
    // while muted.
    void PlayOneShot(engine::AudioClip clip);
    // The effect played last, for the game's checks.
    const engine::AudioClip& lastOneShot() const { return _lastOneShot; }
    // One clip of the list, chosen uniformly at random, on the scene's player; an empty list
    // (or no player, while a scene is torn down) is silence.
    static void PlayOneShotOfAny(const std::vector<engine::AudioClip>& clips);
    // A short vibration of the device, as felt sound: none while the sound is switched off.
    static void Vibrate(int milliseconds);
    // Applies the mute switch to both channels (the controller at start-up, the menu's toggle).
    void MuteAudioVolume();
    void OnVolumeChange();
    // The music volume on both channels, never quite silent.
    void UpdateAudioVolume();
    // Seconds of the active channel's clip; 0 without one.
    float GetActiveAudioClipLength() const;
    void SetPitch(float pitch);

protected:
    void onCreate() override;

private:
    // A fade this close to its end counts as finished: summed float steps fall a hair short
    // (fifty steps of 0.02 make 0.9999996), which would leave the old track faintly audible
    // and the fade one frame longer than it lasts.
    static constexpr float kFadeEndTolerance = 1e-5f;
    // What UpdateAudioVolume sets instead of 0, so a channel is never switched fully off there.
    static constexpr float kQuietestVolume = 0.001f;

    engine::Routine CrossFadeMusic(float duration);

    float _effectsVolume() const;
    float _musicVolume() const;
    // The music volume, or 0 while muted.
    float audibleMusicVolume() const;
    static int isMuted();

    std::array<engine::Ref<engine::AudioSource>, 2> _audioSources;
    int _activeSourceIndex = 0;
    engine::AudioClip _lastOneShot;
    engine::Ref<AudioSettingsPanel> _settings;
};

}  // namespace game

/*
 * Hands the music back and forth between two sources: a switch flips the active index first, then
 * a routine raises the active source and lowers the other frame by frame. Volumes are worked out
 * at each use from the settings panel's values and the controller's mute value, so no result is
 * kept here that could go stale. onCreate has to run before the rest, because the playing and
 * volume methods dereference the panel and the sources without a test.
 */
#include "game/audio/music_audio_player.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene_object.h"
#include "engine/time/random.h"
#include "game/run/all_game_controller.h"

namespace game {
namespace {
float blend(float from, float to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

void MusicAudioPlayer::onCreate() {
    Singleton<MusicAudioPlayer>::onCreate();
    _settings = findComponent<AudioSettingsPanel>();
    // A player made by the instance lookup comes on a bare object.
    if (!_settings)
        _settings = engine::Ref<AudioSettingsPanel>(&object().addComponent<AudioSettingsPanel>());
    listen(_settings->VolumeChanged, &MusicAudioPlayer::OnVolumeChange);
    for (std::size_t i = 0; i < _audioSources.size(); ++i) {
        engine::SceneObject& child = engine::createObject("Audio Source " + std::to_string(i + 1));
        child.setParent(&object(), false);
        auto& source = child.addComponent<engine::AudioSource>();
        source.setLoop(true);
        _audioSources[i] = engine::Ref<engine::AudioSource>(&source);
    }
    // Comes after the loop because it dereferences both entries of _audioSources.
    UpdateAudioVolume();
}

engine::AudioSource& MusicAudioPlayer::activeAudioSource() const {
    return *_audioSources[static_cast<std::size_t>(_activeSourceIndex)];
}

// A plain product: effects 0.5 with master 0.5 gives 0.25. The mute switch plays no part here;
// PlayOneShot mutes through the channel's volume.
float MusicAudioPlayer::_effectsVolume() const {
    return _settings->effectsVolume() * _settings->masterVolume();
}

float MusicAudioPlayer::_musicVolume() const {
    return _settings->musicVolume() * _settings->masterVolume();
}

int MusicAudioPlayer::isMuted() {
    // None only while the application quits, when sound goes anyway.
    if (auto controller = AllGameController::instance()) return controller->isMuted;
    return 0;
}

void MusicAudioPlayer::Vibrate(int milliseconds) {
    if (isMuted() == 0) engine::platform::vibrate(milliseconds);
}

float MusicAudioPlayer::audibleMusicVolume() const {
    return isMuted() == 0 ? _musicVolume() : 0.0f;
}

void MusicAudioPlayer::Play(engine::AudioClip clip, float fadeDuration) {
    // 0 becomes 1 and 1 becomes 0. Flipping before the source is fetched puts the clip on the idle
    // channel; otherwise it would replace the track being heard.
    _activeSourceIndex = 1 - _activeSourceIndex;
    engine::AudioSource& source = activeAudioSource();
    source.setClip(std::move(clip));
    source.play();
    source.setVolume(audibleMusicVolume());
    startRoutine(CrossFadeMusic(fadeDuration));
}

// Steps with the scaled frame time, so a paused game holds the fade where it is. Every step
// reads the active channel and the volumes anew: a Play during a fade redirects it.
engine::Routine MusicAudioPlayer::CrossFadeMusic(float duration) {
    float percent = 0;
    while (percent < 1) {
        // A fade of no length cuts over at once, even while paused.
        percent = duration > 0 ? percent + engine::clock().step() * (1 / duration) : 1.0f;
        if (percent > 1 - kFadeEndTolerance) percent = 1;
        const float target = audibleMusicVolume();
        // The two volumes add up to the target: with a target of 0.8 and percent 0.25, the active
        // source gets 0.2 and the other 0.6.
        activeAudioSource().setVolume(blend(0, target, percent));
        _audioSources[static_cast<std::size_t>(1 - _activeSourceIndex)]->setVolume(
            blend(target, 0, percent));
        co_await engine::nextFrame();
    }
}

void MusicAudioPlayer::PlayOneShot(engine::AudioClip clip) {
    engine::AudioSource& source = activeAudioSource();
    // Copied before the next line moves the clip away.
    _lastOneShot = clip;
    source.playOneShot(std::move(clip), _effectsVolume());
    source.setVolume(audibleMusicVolume());
}

void MusicAudioPlayer::OnVolumeChange() {
    if (isMuted() != 0)
        MuteAudioVolume();
    else
        UpdateAudioVolume();
}

void MusicAudioPlayer::UpdateAudioVolume() {
    // The floor replaces an exact 0 and nothing else: a product of 0.0005 is set as it is.
    const float volume = _musicVolume() == 0 ? kQuietestVolume : _musicVolume();
    for (const auto& source : _audioSources) source->setVolume(volume);
}

void MusicAudioPlayer::MuteAudioVolume() {
    for (const auto& source : _audioSources) {
        // 1 silences; any other value restores the music volume, without the floor
        // UpdateAudioVolume applies.
        if (isMuted() == 1) {
            source->setVolume(0);
            engine::log::info("Muting");
        } else {
            source->setVolume(_musicVolume());
            engine::log::info("Re-Muting");
        }
    }
}

float MusicAudioPlayer::GetActiveAudioClipLength() const {
    return static_cast<float>(activeAudioSource().clip().length());
}

void MusicAudioPlayer::SetPitch(float pitch) {
    activeAudioSource().setPitch(pitch);
}

void MusicAudioPlayer::PlayOneShotOfAny(const std::vector<engine::AudioClip>& clips) {
    if (clips.empty()) return;
    // The upper bound is inclusive, hence the - 1: three clips draw from 0 to 2. The empty list
    // has returned already, as it would ask for 0 to -1.
    const int i = engine::random().rangeInt(0, int(clips.size()) - 1);
    if (auto player = instance()) player->PlayOneShot(clips[std::size_t(i)]);
}

}  // namespace game

#include "game/audio/play_clip_when_enter_bounds.h"

#include "game/audio/music_audio_player.h"

namespace game {

void PlayClipWhenEnterBounds::onCreate() {
    _boundsCheck = findComponent<BoundsCheck>();
}

void PlayClipWhenEnterBounds::onEnable() {
    _boundsCheck->onEnterBounds.add(this, &PlayClipWhenEnterBounds::PlayClip);
}

void PlayClipWhenEnterBounds::onDisable() {
    _boundsCheck->onEnterBounds.remove(this, &PlayClipWhenEnterBounds::PlayClip);
}

void PlayClipWhenEnterBounds::PlayClip() {
    if (clipOnEnterBounds) MusicAudioPlayer::instance()->PlayOneShot(clipOnEnterBounds);
}

}  // namespace game

/*
 * Subscribes to the enter event of the BoundsCheck on its object and answers with a one-shot
 * effect, or nothing without a clip.
 */
#include "game/audio/play_clip_when_enter_bounds.h"

#include "game/audio/music_audio_player.h"

namespace game {

void PlayClipWhenEnterBounds::onCreate() {
    _boundsCheck = findComponent<BoundsCheck>();
    listen(_boundsCheck->onEnterBounds, &PlayClipWhenEnterBounds::PlayClip);
}

void PlayClipWhenEnterBounds::PlayClip() {
    if (clipOnEnterBounds) MusicAudioPlayer::instance()->PlayOneShot(clipOnEnterBounds);
}

}  // namespace game

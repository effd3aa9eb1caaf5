/*
 * Plays its clip as a one-shot effect, or does nothing without one.
 */
#include "game/audio/ui_audio_clip.h"

#include "game/audio/music_audio_player.h"

namespace game {

void UIAudioClip::PlayButtonPressedAudioClip() {
    if (clipToPlayOnButtonPress) MusicAudioPlayer::instance()->PlayOneShot(clipToPlayOnButtonPress);
}

}  // namespace game

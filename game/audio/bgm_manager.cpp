/*
 * Hands one of three clips to the music player, checking first that it is set because Play itself
 * does not check.
 */
#include "game/audio/bgm_manager.h"

#include "game/audio/music_audio_player.h"

namespace game {

void BGMManager::PlayUIAudio() {
    PlayIfSet(audioUIClip);
}
void BGMManager::PlayGameAudio() {
    PlayIfSet(audioGameClip);
}
void BGMManager::PlayGameOverAudio() {
    PlayIfSet(gameOverClip);
}

void BGMManager::PlayIfSet(const engine::AudioClip& clip) const {
    if (clip) MusicAudioPlayer::instance()->Play(clip, fadeTime);
}

}  // namespace game

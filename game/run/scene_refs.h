#pragma once
// Small steps the run's components take on what their scene settings name. A setting left
// empty in the scene is skipped, as the screens of a scene may leave out a text or an icon.
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/ui/ui_text.h"
#include "game/audio/music_audio_player.h"

namespace game {

inline void setText(const engine::Ref<engine::UIText>& text, const std::string& value) {
    if (text) text->text = value;
}

inline void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

// Plays the first clip of the list as an effect through the music player; an empty list plays
// nothing.
inline void playFirstOneShot(const std::vector<engine::AudioClip>& clips) {
    if (!clips.empty()) MusicAudioPlayer::instance()->PlayOneShot(clips.front());
}

}  // namespace game

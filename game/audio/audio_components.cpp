/*
 * Adds the five audio component classes to the engine's registry, each by its type alone, so a
 * further audio component would need its own line here.
 */
#include "game/components.h"

#include "engine/scene/registry.h"
#include "game/audio/audio_settings_panel.h"
#include "game/audio/bgm_manager.h"
#include "game/audio/music_audio_player.h"
#include "game/audio/play_clip_when_enter_bounds.h"
#include "game/audio/ui_audio_clip.h"

namespace game {

void registerAudioComponents(engine::ComponentRegistry& registry) {
    registry.add<AudioSettingsPanel>();
    registry.add<MusicAudioPlayer>();
    registry.add<BGMManager>();
    registry.add<PlayClipWhenEnterBounds>();
    registry.add<UIAudioClip>();
}

}  // namespace game

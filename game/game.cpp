#include "game/game.h"

#include "engine/engine.h"
#include "engine/engine_components.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template_library.h"
#include "game/audio/audio_settings_panel.h"
#include "game/audio/bgm_manager.h"
#include "game/audio/music_audio_player.h"
#include "game/audio/play_clip_when_enter_bounds.h"
#include "game/audio/ui_audio_clip.h"
#include "game/core/blue_fixer.h"
#include "game/core/bounds_check.h"
#include "game/core/disable_object_on_platform.h"
#include "game/core/object_pool.h"
#include "game/core/persistent_object.h"
#include "game/core/place_at_camera_bounds.h"
#include "game/core/pool_after_time.h"
#include "game/core/pool_object_out_of_bounds.h"
#include "game/core/scale_to_screen_size.h"
#include "game/core/scale_trail_renderer_to_sprite_width.h"
#include "game/core/set_line_renderer_sort_layer.h"
#include "game/player/move_to_touch_position.h"
#include "game/run/all_game_controller.h"
#include "game/run/game_state_controller.h"
#include "game/run/score.h"
#include "game/services/gp_leaderboard.h"

namespace game {

void registerComponents() {
    engine::registerEngineComponents();
    using engine::registerComponent;
    registerComponent<PersistentObject>("PersistentObject");
    registerComponent<AllGameController>("AllGameController");
    registerComponent<GameStateController>("GameStateController");
    registerComponent<Score>("Score");
    registerComponent<MoveToTouchPosition>("MoveToTouchPosition");
    registerComponent<GPLeaderboard>("GPLeaderboard");
    registerComponent<AudioSettingsPanel>("AudioSettingsPanel");
    registerComponent<MusicAudioPlayer>("MusicAudioPlayer");
    registerComponent<BGMManager>("BGMManager");
    registerComponent<PlayClipWhenEnterBounds>("PlayClipWhenEnterBounds");
    registerComponent<UIAudioClip>("UIAudioClip");
    registerComponent<ObjectPool>("ObjectPool");
    registerComponent<PoolAfterTime>("PoolAfterTime");
    registerComponent<PoolObjectOutOfBounds>("PoolObjectOutOfBounds");
    registerComponent<BoundsCheck>("BoundsCheck");
    registerComponent<PlaceAtCameraBounds>("PlaceAtCameraBounds");
    registerComponent<ScaleToScreenSize>("ScaleToScreenSize");
    registerComponent<ScaleTrailRendererToSpriteWidth>("ScaleTrailRendererToSpriteWidth");
    registerComponent<SetLineRendererSortLayer>("SetLineRendererSortLayer");
    registerComponent<BlueFixer>("BlueFixer");
    registerComponent<DisableObjectOnAndroid>("DisableObjectOnAndroid");
    registerComponent<DisableObjectOnIOS>("DisableObjectOnIOS");
}

std::filesystem::path scenesFolder() {
    return std::filesystem::path(REDRUN_GAME_DIR) / "scenes";
}
std::filesystem::path templatesFolder() {
    return scenesFolder() / "templates";
}
std::filesystem::path buildListFile() {
    return scenesFolder() / "build.json";
}
std::filesystem::path resourcesFolder() {
    return std::filesystem::path(REDRUN_GAME_DIR) / "resources";
}
std::filesystem::path generatedResourcesFolder() {
    return REDRUN_GENERATED_RESOURCES;
}

void configure(engine::Engine& engine) {
    registerComponents();
    engine::resources::setFolders({resourcesFolder(), generatedResourcesFolder()});
    engine.templates().setFolder(templatesFolder());
    engine.scenes().loadBuildList(buildListFile());
}

}  // namespace game

// Scene music and the one-shot components, loaded from JSON with the game's real sounds: the
// background tracks, a pooled hazard that announces each entry into view, and a button click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/template_library.h"
#include "engine/ui/ui_button.h"
#include "game/audio/bgm_manager.h"
#include "game/audio/ui_audio_clip.h"
#include "game/core/object_pool.h"
#include "tests/game/audio/music_rig.h"

namespace game {
namespace scene_music_test {
namespace {

using engine::Ref;
using engine::SceneObject;

// The view spans y from -5 to 5 (6 with the bounds check's margin): a hazard waits above it.
constexpr engine::Vec3 kAboveView{0, 8, 0};
constexpr engine::Vec3 kInView{0, 0, 0};

struct SceneMusicRig : testing::MusicRig {
    SceneMusicRig() {
        stage.writeFile("templates/Hazard.json", R"({"name": "Hazard", "components": [
            {"component": "BoundsCheck"},
            {"component": "PlayClipWhenEnterBounds",
             "clipOnEnterBounds": {"clip": "Audio/enemy_entry"}}]})");
        stage.engine().templates().setFolder(stage.tempFolder() / "templates");
        EXPECT_TRUE(stage.loadSceneText(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
             "components": [{"component": "Camera", "orthographicSize": 5}]},
            {"name": "Pool", "components": [{"component": "ObjectPool",
             "ObjectPoolItems": [{"ObjectPrefab": {"template": "Hazard"}, "BufferAmount": 1}]}]},
            {"name": "BGM", "components": [{"component": "BGMManager",
             "audioUIClip": {"clip": "Audio/music_menu"},
             "audioGameClip": {"clip": "Audio/music_run"}, "fadeTime": 0.5}]},
            {"id": "sound", "name": "Sound Button", "components": [
                {"component": "UIAudioClip", "clipToPlayOnButtonPress": {"clip": "Audio/click"}},
                {"component": "UIButton", "size": [1, 1], "onClick": [
                    {"object": "sound", "component": "UIAudioClip",
                     "method": "PlayButtonPressedAudioClip"}]}]}
        ]})"));
        stage.frame();
    }

    // A hazard from the pool, put above the view and set in play, as a spawner does.
    SceneObject& spawnHazard() {
        Ref<SceneObject> hazard = ObjectPool::instance()->GetObjectForType("Hazard", false);
        EXPECT_TRUE(hazard);
        hazard->placement().setPosition(kAboveView);
        hazard->setActive(true);
        stage.frame();
        return *hazard;
    }
    // Loudest sample mixed over the next frames.
    float peakOver(int frames) {
        mixer().clearHeadlessOutput();
        stage.frames(frames);
        float peak = 0;
        for (float s : mixer().headlessOutput()) peak = std::max(peak, std::abs(s));
        return peak;
    }
};

TEST(BGMManager, SwitchesToEachTrackAndKeepsTheMusicWhenATrackIsNotSet) {
    SceneMusicRig rig;
    BGMManager& bgm = *rig.stage.engine().findFirst<BGMManager>();
    bgm.PlayUIAudio();
    EXPECT_EQ(rig.player->activeAudioSource().clip().path(), "Audio/music_menu");
    rig.stage.frames(24);  // 25 steps of 0.02: the fade time
    EXPECT_EQ(rig.volume(2), 1.0f);
    EXPECT_EQ(rig.volume(1), 0.0f);

    bgm.PlayGameAudio();
    EXPECT_EQ(rig.player->activeAudioSource().clip().path(), "Audio/music_run");
    rig.stage.frames(24);
    EXPECT_EQ(rig.volume(1), 1.0f);
    EXPECT_EQ(rig.volume(2), 0.0f);

    // No game-over track: the run's music plays on, at full volume.
    bgm.PlayGameOverAudio();
    rig.stage.frame();
    EXPECT_EQ(&rig.player->activeAudioSource(), &rig.channel(1));
    EXPECT_EQ(rig.channel(1).clip().path(), "Audio/music_run");
    EXPECT_TRUE(rig.channel(1).isPlaying());
    EXPECT_EQ(rig.volume(1), 1.0f);
}

TEST(PlayClipWhenEnterBounds, APooledHazardSoundsOncePerEntryIntoView) {
    SceneMusicRig rig;
    Ref<SceneObject> first;
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE(entry);
        SceneObject& hazard = rig.spawnHazard();
        if (!first) first = Ref<SceneObject>(&hazard);
        EXPECT_EQ(&hazard, first.get());         // the same copy, disabled and enabled again
        EXPECT_EQ(rig.mixer().voiceCount(), 0);  // above the view: silent
        hazard.placement().setPosition(kInView);
        rig.stage.frame();
        EXPECT_EQ(rig.mixer().voiceCount(), 1);
        rig.stage.runFor(2);  // staying in view sounds nothing more; the effect ends
        EXPECT_EQ(rig.mixer().voiceCount(), 0);
        ObjectPool::instance()->PoolObject(hazard);
    }
}

TEST(UIAudioClip, TheClickAndTheEntrySoundAreHeardOnlyWithTheSoundOn) {
    for (int isMuted : {0, 1}) {
        SCOPED_TRACE(isMuted);
        SceneMusicRig rig;
        rig.setMuted(isMuted);
        // The scene's own button: the start-up's sign-in question has buttons of its own.
        rig.stage.engine().findFirst<UIAudioClip>()->findComponent<engine::UIButton>()->click();
        EXPECT_EQ(rig.mixer().voiceCount(), 1);
        const float click = rig.peakOver(5);
        rig.stage.runFor(2);

        SceneObject& hazard = rig.spawnHazard();
        hazard.placement().setPosition(kInView);
        const float entry = rig.peakOver(5);
        if (isMuted == 1) {
            EXPECT_EQ(click, 0.0f);
            EXPECT_EQ(entry, 0.0f);
        } else {
            EXPECT_GT(click, 0.01f);
            EXPECT_GT(entry, 0.01f);
        }
    }
}

}  // namespace
}  // namespace scene_music_test
}  // namespace game

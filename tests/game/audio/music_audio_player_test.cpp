// The music player over the real mixer: cross-fades frame by frame, the volume settings, the
// mute switch and effects on top of the music.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/s_player_prefs.h"
#include "tests/engine/audio/audio_clips.h"
#include "tests/game/audio/music_rig.h"

namespace game {
namespace music_audio_player_test {
namespace {

using engine::LogLevel;
using engine::testing::constantClip;
using engine::testing::pull;
using ::testing::Each;
using ::testing::FloatEq;
using testing::MusicRig;

int countInfo(const engine::LogCapture& log, const std::string& text) {
    auto texts = log.texts(LogLevel::Info);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

TEST(MusicAudioPlayer, CrossFadesOverItsDurationInScaledTimeAndEndsOnTheLastStep) {
    MusicRig rig;
    rig.settings->SetVolume(AudioChannel::Master, 0.5f);  // music volume 1 × 0.5
    EXPECT_EQ(rig.volume(1), 0.5f);
    EXPECT_EQ(rig.volume(2), 0.5f);
    EXPECT_TRUE(rig.channel(1).loop());
    EXPECT_TRUE(rig.channel(2).loop());
    EXPECT_EQ(&rig.player->activeAudioSource(), &rig.channel(1));
    EXPECT_EQ(rig.player->GetActiveAudioClipLength(), 0);

    const engine::AudioClip first = constantClip(0.25f, 3);
    rig.player->Play(first, 1);
    EXPECT_EQ(&rig.player->activeAudioSource(), &rig.channel(2));
    EXPECT_FLOAT_EQ(rig.player->GetActiveAudioClipLength(), 3);
    rig.player->SetPitch(1.5f);
    EXPECT_EQ(rig.channel(2).pitch(), 1.5f);
    EXPECT_EQ(rig.channel(1).pitch(), 1.0f);
    rig.stage.frames(49);
    EXPECT_EQ(rig.volume(2), 0.5f);

    rig.player->Play(constantClip(0.5f, 2), 1);
    // The first of its 50 steps runs inside Play, with this frame's step.
    EXPECT_EQ(&rig.player->activeAudioSource(), &rig.channel(1));
    EXPECT_NEAR(rig.volume(1), 0.01f, 1e-5f);
    EXPECT_NEAR(rig.volume(2), 0.49f, 1e-5f);
    rig.stage.frames(24);  // 25 steps: halfway
    EXPECT_NEAR(rig.volume(1), 0.25f, 1e-5f);
    EXPECT_NEAR(rig.volume(2), 0.25f, 1e-5f);

    // Paused, the fade stands still.
    rig.stage.clock().setTimeScale(0);
    rig.stage.frames(10);
    EXPECT_NEAR(rig.volume(1), 0.25f, 1e-5f);
    rig.stage.clock().setTimeScale(1);

    rig.stage.frames(24);  // 49 steps
    EXPECT_GT(rig.volume(2), 0.0f);
    rig.stage.frame();  // the 50th
    EXPECT_EQ(rig.volume(2), 0.0f);
    EXPECT_EQ(rig.volume(1), 0.5f);
    // The old track runs on silently on its channel.
    EXPECT_TRUE(rig.channel(2).isPlaying());
    EXPECT_EQ(rig.channel(2).clip(), first);

    // The fade is over: nothing sets the channels any more.
    rig.channel(2).setVolume(0.3f);
    rig.stage.frame();
    EXPECT_EQ(rig.volume(2), 0.3f);
}

TEST(MusicAudioPlayer, MutingSilencesBothChannelsAndUnmutingBringsBackTheOldTrackToo) {
    MusicRig rig;
    rig.player->Play(constantClip(0.125f, 5), 1);
    rig.stage.frames(50);
    rig.player->Play(constantClip(0.25f, 5), 1);
    rig.stage.frames(50);

    rig.setMuted(1);
    rig.player->MuteAudioVolume();
    EXPECT_EQ(rig.volume(1), 0.0f);
    EXPECT_EQ(rig.volume(2), 0.0f);
    EXPECT_EQ(countInfo(rig.stage.log(), "Muting"), 2);
    // Volume changes keep a muted player silent.
    rig.settings->SetVolume(AudioChannel::Music, 0.5f);
    EXPECT_EQ(rig.volume(1), 0.0f);
    EXPECT_EQ(rig.volume(2), 0.0f);
    // A new track starts silent and the fade keeps both channels there.
    rig.player->Play(constantClip(0.5f, 5), 1);
    EXPECT_EQ(rig.volume(1), 0.0f);
    EXPECT_EQ(rig.volume(2), 0.0f);
    rig.stage.frames(20);
    EXPECT_EQ(rig.volume(1), 0.0f);
    EXPECT_EQ(rig.volume(2), 0.0f);
    EXPECT_THAT(pull(rig.mixer(), 64), Each(FloatEq(0)));

    // Sound back on mid-fade: the switch puts both channels at the music volume, so the older
    // track (0.25) is heard with the new one (0.5) until the fade has run its course.
    rig.setMuted(0);
    rig.player->MuteAudioVolume();
    EXPECT_EQ(countInfo(rig.stage.log(), "Re-Muting"), 2);
    EXPECT_EQ(rig.volume(1), 0.5f);
    EXPECT_EQ(rig.volume(2), 0.5f);
    EXPECT_THAT(pull(rig.mixer(), 64), Each(FloatEq(0.5f * (0.25f + 0.5f))));
    rig.stage.frames(30);  // the fade, 50 steps in all, ends the older track
    EXPECT_EQ(rig.volume(2), 0.5f);
    EXPECT_EQ(rig.volume(1), 0.0f);
}

TEST(MusicAudioPlayer, AtMusicVolumeZeroUpdatesLeaveAWhisperButPlayAndTheFadeSilence) {
    MusicRig rig;
    rig.settings->SetVolume(AudioChannel::Music, 0);
    EXPECT_EQ(rig.volume(1), 0.001f);
    EXPECT_EQ(rig.volume(2), 0.001f);
    rig.player->Play(constantClip(0.5f), 1);
    EXPECT_EQ(rig.volume(1), 0.0f);
    EXPECT_EQ(rig.volume(2), 0.0f);
    rig.player->UpdateAudioVolume();
    EXPECT_EQ(rig.volume(1), 0.001f);
    EXPECT_EQ(rig.volume(2), 0.001f);
    rig.stage.frame();
    EXPECT_EQ(rig.volume(1), 0.0f);
    EXPECT_EQ(rig.volume(2), 0.0f);
}

TEST(AudioSettingsPanel, ClampsEachVolumeAndAnnouncesEveryChange) {
    engine::testing::Stage stage;
    auto& panel = stage.createWith<AudioSettingsPanel>("Music");
    struct Listener {
        int calls = 0;
        void changed() { ++calls; }
    } listener;
    panel.VolumeChanged.add(&listener, &Listener::changed);

    struct Case {
        AudioChannel channel;
        float percent;
        float master, effects, music;
    };
    const Case cases[] = {
        {AudioChannel::Music, 1.7f, 1, 1, 1},
        {AudioChannel::Master, -0.2f, 0, 1, 1},
        {AudioChannel::SFX, 0.25f, 0, 0.25f, 1},
        {AudioChannel::Music, 0.6f, 0, 0.25f, 0.6f},
        {static_cast<AudioChannel>(7), 0.1f, 0, 0.25f, 0.6f},  // no such channel: nothing set
    };
    int raised = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.channel));
        panel.SetVolume(c.channel, c.percent);
        EXPECT_EQ(panel.masterVolume(), c.master);
        EXPECT_EQ(panel.effectsVolume(), c.effects);
        EXPECT_EQ(panel.musicVolume(), c.music);
        EXPECT_EQ(listener.calls, ++raised);
    }
}

TEST(MusicAudioPlayer, EffectsPlayAtTheEffectsVolumeOnTheMusicAndAreSilentWhenMuted) {
    MusicRig rig;
    rig.settings->SetVolume(AudioChannel::Master, 0.5f);
    rig.settings->SetVolume(AudioChannel::SFX, 0.5f);
    rig.player->PlayOneShot(constantClip(-1.0f, 1));  // full scale, as 16 bits hold it
    // Channel at the music volume 0.5, the effect scaled by effects × master.
    EXPECT_THAT(pull(rig.mixer(), 64), Each(FloatEq(-0.5f * 0.25f)));

    rig.setMuted(1);
    rig.player->PlayOneShot(constantClip(-1.0f, 1));
    EXPECT_EQ(rig.mixer().voiceCount(), 2);  // both play, neither is heard
    EXPECT_THAT(pull(rig.mixer(), 64), Each(FloatEq(0)));
}

TEST(MusicAudioPlayer, AnEffectDuringAFadeRaisesTheFadingInTrackUntilTheNextStep) {
    MusicRig rig;
    rig.player->Play(constantClip(0.5f), 1);
    rig.stage.frames(9);  // 10 steps
    EXPECT_NEAR(rig.volume(2), 0.2f, 1e-5f);
    rig.player->PlayOneShot(constantClip(0.5f));
    EXPECT_EQ(rig.volume(2), 1.0f);
    rig.stage.frame();
    EXPECT_NEAR(rig.volume(2), 0.22f, 1e-5f);
}

// The controller applies a saved mute while the start-up scene is created, before the menu.
TEST(MusicAudioPlayer, ASavedMuteSilencesThePlayerAsTheControllerIsCreated) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        engine::testing::Stage stage;
        configure(stage.engine());
        SPlayerPrefs::SetInt("SET_MUTED", stored);
        ASSERT_TRUE(stage.engine().scenes().loadNow(AllGameController::kStartupScene));
        if (stored == 0) {
            EXPECT_EQ(countInfo(stage.log(), "Muting"), 0);
            continue;
        }
        ASSERT_FALSE(MusicAudioPlayer::IsDestroyed());
        MusicAudioPlayer& player = *MusicAudioPlayer::instance();
        for (const char* name : {"Audio Source 1", "Audio Source 2"}) {
            engine::SceneObject* channel = player.object().findChild(name);
            ASSERT_NE(channel, nullptr) << name;
            EXPECT_EQ(channel->findComponent<engine::AudioSource>()->volume(), 0.0f) << name;
        }
        EXPECT_EQ(countInfo(stage.log(), "Muting"), 2);
    }
}

}  // namespace
}  // namespace music_audio_player_test
}  // namespace game

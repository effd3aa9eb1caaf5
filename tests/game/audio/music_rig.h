#pragma once
// The game started from its real start-up scene, whose music object (settings and player on
// one object that survives loads) is the one under test, at a steady 50 frames a second.
// After construction the menu has been loaded once (and replaced by an empty scene before its
// music began); tests load their own scenes on top.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/stage.h"
#include "game/audio/audio_settings_panel.h"
#include "game/audio/music_audio_player.h"
#include "game/game.h"
#include "game/run/all_game_controller.h"

namespace game::testing {

inline engine::testing::Stage::Options fiftyFramesASecond() {
    engine::testing::Stage::Options options;
    options.frameStep = 0.02f;
    return options;
}

struct MusicRig {
    engine::testing::Stage stage;
    AudioSettingsPanel* settings = nullptr;
    MusicAudioPlayer* player = nullptr;

    MusicRig() : stage(fiftyFramesASecond()) {
        configure(stage.engine());
        EXPECT_TRUE(stage.engine().scenes().loadNow(AllGameController::kStartupScene));
        player = MusicAudioPlayer::instance().get();
        settings = player->findComponent<AudioSettingsPanel>().get();
        stage.frame();  // the controller opens the menu
        // The menu starts its own music when it begins; these tests start from silence, so
        // an empty scene replaces it first.
        EXPECT_TRUE(stage.loadSceneText(R"({"objects": []})"));
    }
    ~MusicRig() {
        EXPECT_EQ(stage.log().count(engine::LogLevel::Warning), 0);
        EXPECT_EQ(stage.log().count(engine::LogLevel::Error), 0);
    }

    engine::Mixer& mixer() { return stage.engine().system<engine::Mixer>(); }
    void setMuted(int isMuted) { AllGameController::instance()->isMuted = isMuted; }

    // Channel 1 or 2, found as the scene sees it: a child object named after its number.
    engine::AudioSource& channel(int number) {
        engine::SceneObject* child =
            player->object().findChild("Audio Source " + std::to_string(number));
        EXPECT_NE(child, nullptr) << "Audio Source " << number;
        return *child->findComponent<engine::AudioSource>();
    }
    float volume(int number) { return channel(number).volume(); }
};

}  // namespace game::testing

#pragma once
// A scene's three background tracks. Each switch cross-fades to its track over fadeTime; a
// track that is not set leaves the music as it is (a scene without a game-over track keeps
// the run's music after the run).
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace game {

class BGMManager : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BGMManager";
    engine::AudioClip audioGameClip;
    engine::AudioClip audioUIClip;
    engine::AudioClip gameOverClip;
    float fadeTime = 1;

    static void describe(engine::Settings<BGMManager>& s) {
        s.field("audioGameClip", &BGMManager::audioGameClip)
            .field("audioUIClip", &BGMManager::audioUIClip)
            .field("gameOverClip", &BGMManager::gameOverClip)
            .field("fadeTime", &BGMManager::fadeTime)
            .range(0, 60)
            .action("PlayUIAudio", &BGMManager::PlayUIAudio)
            .action("PlayGameAudio", &BGMManager::PlayGameAudio)
            .action("PlayGameOverAudio", &BGMManager::PlayGameOverAudio);
    }

    void PlayUIAudio();        // the menu, when it starts
    void PlayGameAudio();      // a run, when it starts
    void PlayGameOverAudio();  // a run, when it has ended

private:
    void PlayIfSet(const engine::AudioClip& clip) const;
};

}  // namespace game

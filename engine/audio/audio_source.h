#pragma once
// Plays a clip from a scene object (2D: no position, no falloff). One main clip, started by
// play() or on the component's first enable (playOnAwake), plus any number of one-shots on
// top whose loudness is the source's volume × their scale, following later volume and mute
// changes while they play. Pitch sets the playback rate of both (2 plays twice as fast).
//
// Sound lives while the component is active and enabled: disabling it or deactivating its
// object stops the main clip and the one-shots; destroying it removes its voices.
// Scene settings: clip, loop, volume (clamped to 0..1), pitch, playOnAwake, mute.
#include "engine/audio/mixer.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/settings.h"

namespace engine {

class AudioSource : public Component {
public:
    static constexpr std::string_view kTypeName = "AudioSource";
    static void describe(Settings<AudioSource>& s) {
        s.field("clip", &AudioSource::clip_)
            .field("loop", &AudioSource::loop_)
            .field("volume", &AudioSource::volume_)
            .range(0, 10)
            .field("pitch", &AudioSource::pitch_)
            .range(0, 10)
            .field("playOnAwake", &AudioSource::playOnAwake_)
            .field("mute", &AudioSource::mute_);
    }

    // Starts the clip from its beginning (an empty clip plays nothing). A source that is not
    // active and enabled plays nothing and says so in the log.
    void play();
    void stop();  // the main clip; one-shots play out
    bool isPlaying() const;
    // Seconds into the main clip while it plays, else 0.
    double time() const;
    // Plays `clip` once on top of the main clip.
    void playOneShot(AudioClip clip, float volumeScale = 1);

    // A different clip stops the one that plays; play() starts the new one.
    void setClip(AudioClip clip);
    const AudioClip& clip() const { return clip_; }
    void setVolume(float volume);
    float volume() const { return volume_; }
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    // Takes effect on the playing clip too: a clip that stops looping ends at its end.
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    void setMute(bool mute);
    bool mute() const { return mute_; }
    void setPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
    bool playOnAwake() const { return playOnAwake_; }

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    Mixer::SourceSettings settings() const { return {volume_, pitch_, mute_}; }
    // The mixer's record for this source, made on first use.
    Mixer::SourceId record();
    bool canPlay(const char* what) const;
    void pushSettings();

    AudioClip clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    bool playOnAwake_ = false;
    bool mute_ = false;

    Mixer::SourceId id_ = 0;
    bool enabledOnce_ = false;
};

}  // namespace engine

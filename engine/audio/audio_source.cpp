/*
 * Keeps a sound source's settings on its component and hands the playing itself to the Mixer
 * system. The link is id_, 0 until the first accepted play or one-shot creates a mixer record;
 * before that, setters change only fields and queries answer as for silence. Volume, pitch and
 * mute are pushed together, while the clip travels with each play call.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/engine.h"

namespace engine {
namespace {
// std::clamp would let NaN through, so NaN becomes silence; 1.7 becomes 1.
float clampVolume(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

Mixer::SourceId AudioSource::record() {
    if (id_ == 0) id_ = engine().system<Mixer>().addSource(settings());
    return id_;
}

// Without a record nothing is lost: record() reads the current fields when it creates one.
void AudioSource::pushSettings() {
    if (id_ != 0) engine().system<Mixer>().setSourceSettings(id_, settings());
}

bool AudioSource::canPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    log::warning(str("AudioSource.", what, " on ", object().name(),
                     ": the source is not active and enabled, so nothing plays"));
    return false;
}

// Scene files and copies set the fields directly; they are all in place by onCreate.
void AudioSource::onCreate() {
    volume_ = clampVolume(volume_);
}

void AudioSource::onEnable() {
    // Only the first enable can auto-play; enabling again later stays silent until play() is
    // called.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    if (playOnAwake_) play();
}

void AudioSource::onDisable() {
    if (id_ != 0) engine().system<Mixer>().stopAll(id_);
}

void AudioSource::onDestroy() {
    if (id_ == 0) return;
    engine().system<Mixer>().removeSource(id_);
    // With the id cleared, a later stop() or setter no longer reaches the mixer.
    id_ = 0;
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    engine().system<Mixer>().play(record(), clip_, loop_);
}

void AudioSource::stop() {
    if (id_ != 0) engine().system<Mixer>().stop(id_);
}

bool AudioSource::isPlaying() const {
    return id_ != 0 && engine().system<Mixer>().isPlaying(id_);
}

double AudioSource::time() const {
    return id_ != 0 ? engine().system<Mixer>().time(id_) : 0.0;
}

void AudioSource::playOneShot(AudioClip clip, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    engine().system<Mixer>().playOneShot(record(), clip, volumeScale);
}

void AudioSource::setClip(AudioClip clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    // The mixer's voice holds the old clip, so changing the field alone would let it play on.
    stop();
}

void AudioSource::setVolume(float volume) {
    volume_ = clampVolume(volume);
    pushSettings();
}

void AudioSource::setPitch(float pitch) {
    pitch_ = pitch;
    pushSettings();
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (id_ != 0) engine().system<Mixer>().setLoop(id_, loop);
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    pushSettings();
}

}  // namespace engine

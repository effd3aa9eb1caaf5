#pragma once
// Clips built in code and direct pulls from the mixer, for the audio tests.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/testing/stage.h"

namespace engine::testing {

// Written as floats, stored as the clip keeps them: rounded to 16 bits.
inline AudioClip makeClip(const std::vector<float>& samples, int rate = Mixer::kSampleRate,
                          int channels = 1) {
    auto data = std::make_shared<AudioClipData>();
    data->path = "test clip";
    data->sampleRate = rate;
    data->channels = channels;
    data->samples.reserve(samples.size());
    for (float v : samples) data->samples.push_back(sampleFromFloat(v));
    return AudioClip(std::move(data));
}

// A mono clip holding `value` for `seconds`.
inline AudioClip constantClip(float value, double seconds = 0.1, int rate = Mixer::kSampleRate) {
    return makeClip(std::vector<float>(std::size_t(std::lround(seconds * rate)), value), rate);
}

// The next `frames` stereo frames, pulled as the device would.
inline std::vector<float> pull(Mixer& mixer, int frames) {
    std::vector<float> out(std::size_t(frames) * 2);
    mixer.mix(out.data(), frames);
    return out;
}

// A source on its own active object, playing `clip` unless it is empty.
inline AudioSource& playing(Stage& stage, AudioClip clip, float volume = 1, bool loop = true) {
    auto& source = stage.createWith<AudioSource>("Source");
    source.setClip(std::move(clip));
    source.setVolume(volume);
    source.setLoop(loop);
    if (source.clip()) source.play();
    return source;
}

}  // namespace engine::testing

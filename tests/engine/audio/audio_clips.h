#pragma once
// Clips built in code and direct pulls from the mixer, for the audio tests.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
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

// A 16-bit mono WAVE file holding `value` for `frames` frames at 48 kHz.
inline std::string waveFile(float value, int frames) {
    auto put = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
    };
    const auto dataBytes = std::uint32_t(frames * 2);
    std::string s = "RIFF";
    put(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    put(s, 16, 4);
    put(s, 1, 2);          // PCM
    put(s, 1, 2);          // mono
    put(s, 48000, 4);      // rate
    put(s, 48000 * 2, 4);  // bytes per second
    put(s, 2, 2);          // block
    put(s, 16, 2);         // bits
    s += "data";
    put(s, dataBytes, 4);
    const auto sample = std::uint32_t(std::uint16_t(std::int16_t(value * 32768)));
    for (int i = 0; i < frames; ++i) put(s, sample, 2);
    return s;
}

// Picks SDL's audio driver for one test (the driver is read each time a device opens).
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (previous_)
            setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> previous_;
};

}  // namespace engine::testing

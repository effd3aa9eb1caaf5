#pragma once
// The output device the mixer plays through. Private to engine/audio: the only SDL code of the
// audio layer lives behind this class (audio_device_sdl.cpp), so the mixer builds and runs
// headless without SDL types in sight.
#include <memory>
#include <string>

namespace engine::audio_backend {

class AudioDevice {
public:
    // Called on the device's own thread: fill `frames` interleaved stereo float frames.
    using Fill = void (*)(void* user, float* out, int frames);

    // Opens the default output device at `sampleRate` Hz, stereo float, pulling audio from
    // `fill` as soon as it returns. None, with the reason in `error`, when no device opens.
    static std::unique_ptr<AudioDevice> open(int sampleRate, Fill fill, void* user,
                                             std::string& error);
    virtual ~AudioDevice() = default;  // closing waits until no callback runs

    // The device's name for the log.
    virtual std::string name() const = 0;
};

}  // namespace engine::audio_backend

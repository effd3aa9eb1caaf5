// The SDL audio device behind the mixer. SDL converts our 48 kHz stereo float stream to
// whatever the hardware wants, so the mixer never sees the device's own format.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/audio_device.h"

namespace engine::audio_backend {
namespace {

// About 10 ms at 48 kHz: short enough that a one-shot follows its tap closely.
constexpr Uint16 kBufferFrames = 512;

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice(Fill fill, void* user) : fill_(fill), user_(user) {}
    ~SdlAudioDevice() override {
        if (id_ == 0) return;
        SDL_CloseAudioDevice(id_);  // returns once no callback runs
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool start(int sampleRate, std::string& error) {
        // The subsystem is reference counted: each open device holds one count.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kBufferFrames;
        want.callback = &SdlAudioDevice::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to the hardware's format behind the callback.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id_ == 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        name_ = driver ? driver : "unknown driver";
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

    std::string name() const override { return name_; }

private:
    static void callback(void* userdata, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlAudioDevice*>(userdata);
        self->fill_(self->user_, reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    }

    Fill fill_;
    void* user_;
    SDL_AudioDeviceID id_ = 0;
    std::string name_;
};

// SDL would try ALSA on a machine with neither a sound server nor a sound card, and ALSA
// prints its own complaints on the terminal; the mixer says once that there is no sound.
bool nothingToPlayOn() {
#ifdef __linux__
    if (SDL_getenv("SDL_AUDIODRIVER")) return false;  // the user chose
    std::error_code ec;
    if (const char* runtime = SDL_getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path folder = runtime;
        if (std::filesystem::exists(folder / "pulse" / "native", ec) ||
            std::filesystem::exists(folder / "pipewire-0", ec))
            return false;
    }
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    // No ALSA in the kernel at all: no card either, unless device files say otherwise.
    if (!cards) return !std::filesystem::exists("/dev/snd", ec);
    if (!std::getline(cards, first)) return false;  // cannot tell: let SDL try
    return first.find("no soundcards") != std::string::npos;
#else
    return false;
#endif
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(int sampleRate, Fill fill, void* user,
                                               std::string& error) {
    if (nothingToPlayOn()) {
        error = "no sound card or sound server";
        return nullptr;
    }
    auto device = std::make_unique<SdlAudioDevice>(fill, user);
    if (!device->start(sampleRate, error)) return nullptr;
    return device;
}

}  // namespace engine::audio_backend

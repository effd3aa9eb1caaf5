#pragma once
// The mixer: sums every playing voice into one 48 kHz stereo float stream.
//
// Audio sources (AudioSource) own a record here each: its volume, pitch and mute, its main
// voice and its one-shots. The game thread changes records; the output device's thread calls
// mix(). Both go through one mutex, held while a buffer is mixed, so the device thread sees
// whole changes and never touches scene objects or handles: a voice holds only its clip's
// samples and where it is in them.
//
// Audio time follows the output, not game time: with a device open the device's pull advances
// the voices (music goes on while the game is paused). Without one (headless runs, or no
// device could be opened), each frame's endFrame mixes the frame's unscaled length into a
// buffer that tests read.
//
// A track played before its samples are decoded (music decodes on its first play) starts once
// they are: with a device open they are decoded on a thread of their own, so that the frame
// that asked (the menu's first, a run's start) is not held up, and in a page (which has no
// threads) a slice at a time in each frame's end, for the same reason; headless they are
// decoded at once, so that headless output stays the same from run to run.
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/system.h"

namespace engine {

namespace audio_backend {
class AudioDevice;
}

class Mixer : public System {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kOutputChannels = 2;
    // The headless buffer keeps at least this much of the latest output and at most twice it.
    static constexpr int kHeadlessKeepSeconds = 4;

    explicit Mixer(Engine& engine);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Fills `frames` interleaved stereo frames (2 × frames floats) and advances every playing
    // voice by as much. The sum is clamped to [-1, 1]; muted, it is silence (voices still
    // advance, so sounds started while muted do not pile up for later).
    void mix(float* out, int frames);
    // Advances every playing voice by `frames` without reading a sample.
    void advance(int frames);

    // Headless output: stereo frames mixed by endFrame while no device is open.
    const std::vector<float>& headlessOutput() const { return headless_; }
    void clearHeadlessOutput() { headless_.clear(); }
    // Whether headless frames are mixed into that output (on unless turned off). A headless run
    // that nobody listens to turns it off: the voices then only advance, as silent ones do.
    void setHeadlessCapture(bool capture) { headlessCapture_ = capture; }

    void setMuted(bool muted);
    bool isMuted() const;

    // The default output device. A failure to open is a logged warning; the game runs on
    // without sound (and the mixer goes on headless).
    bool openDevice();
    void closeDevice();
    bool hasDevice() const { return device_ != nullptr; }
    // The device went away (unplugged headphones): close it and try to open the default again.
    void deviceLost();

    // Voices playing now (main clips and one-shots), for the debug overlay.
    int voiceCount() const;

    void endFrame(Engine& engine) override;

    // Whether a device's tracks decode on threads of their own (the default where there are
    // threads) or a slice in each frame (a page's way; also for testing it on the desktop).
    void setDecodingThreads(bool on) { threads_ = on; }
    // A frame's share of decoding tracks a slice at a time.
    static constexpr double kDecodeSliceSeconds = 0.003;

    // --- Source records, for AudioSource ---
    using SourceId = std::uint32_t;  // 0 is none
    struct SourceSettings {
        float volume = 1;  // 0..1
        float pitch = 1;   // playback rate; below 0 counts as 0
        bool mute = false;
    };
    SourceId addSource(const SourceSettings& settings);
    // Removes the record with all its voices. Unknown ids are ignored here and below.
    void removeSource(SourceId id);
    void setSourceSettings(SourceId id, const SourceSettings& settings);
    // Starts the main voice from the clip's beginning; an empty clip stops it instead.
    void play(SourceId id, const AudioClip& clip, bool loop);
    void setLoop(SourceId id, bool loop);
    void stop(SourceId id);     // the main voice
    void stopAll(SourceId id);  // the main voice and the one-shots
    // A voice on top of the main one, at the source's volume × scale (both as they are while
    // it plays).
    void playOneShot(SourceId id, const AudioClip& clip, float scale);
    bool isPlaying(SourceId id) const;
    // Seconds into the main voice's clip; 0 when it does not play.
    double time(SourceId id) const;

private:
    struct Voice {
        AudioClip clip;       // held by the voice; released by the game thread only
        double position = 0;  // in clip frames
        float scale = 1;
        bool loop = false;
        bool playing = false;
        bool waiting = false;  // for its awaited clip's file, and plays once it has come
    };
    struct Source {
        SourceId id = 0;
        SourceSettings settings;
        Voice main;
        std::vector<Voice> oneShots;
    };

    static void deviceFill(void* self, float* out, int frames);
    static void mixVoice(Voice& v, float gain, double rate, float* out, int frames);
    // mix() onto `out` as it is (silence, or what is there already).
    void mixOnto(float* out, int frames);
    Source* find(SourceId id);
    const Source* find(SourceId id) const;
    // Drops finished one-shots (their clips are freed here, never on the device thread).
    void dropFinished();
    void startWaiting();
    bool decodingNow(const AudioClip& clip) const;

    mutable std::mutex mutex_;
    std::vector<Source> sources_;  // sorted by id, so mixing order is fixed
    SourceId lastId_ = 0;
    bool muted_ = false;
    bool waiting_ = false;  // some source's main voice waits for its clip (game thread)
    // Clips being decoded on threads of their own (game thread).
    std::vector<std::pair<AudioClip, std::future<void>>> decoding_;
    // Clips decoded a slice a frame, without threads (game thread).
    std::vector<resources::ClipDecoding> sliced_;
    std::vector<AudioClip> toStart_;  // startWaiting's list, kept for its storage
    bool threads_;

    std::vector<float> headless_;
    double headlessCarry_ = 0;  // fractional frames owed to the next frame
    bool headlessCapture_ = true;

    std::unique_ptr<audio_backend::AudioDevice> device_;
};

}  // namespace engine

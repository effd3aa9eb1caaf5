// The mixer's device pull: what one 512-frame buffer costs with many voices (the device thread
// has about 10 ms for it, and the game thread waits while it holds the lock).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/engine.h"

namespace {

// One second of a 440 Hz tone at `rate` Hz.
engine::AudioClip tone(int rate, int channels) {
    auto data = std::make_shared<engine::AudioClipData>();
    data->sampleRate = rate;
    data->channels = channels;
    data->samples.resize(std::size_t(rate) * std::size_t(channels));
    for (std::size_t i = 0; i < data->samples.size(); ++i)
        data->samples[i] = engine::sampleFromFloat(
            0.1f * std::sin(6.2831853f * 440.0f * float(i / std::size_t(channels)) / float(rate)));
    return engine::AudioClip(std::move(data));
}

// range(0) voices on as many sources, looping; range(1) is the clips' rate.
void BM_MixBuffer(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        auto& source = engine.createObject("voice").addComponent<engine::AudioSource>();
        source.setClip(tone(int(state.range(1)), i % 2 + 1));
        source.setLoop(true);
        source.setPitch(1.0f + 0.01f * float(i));
        source.play();
    }
    auto& mixer = engine.system<engine::Mixer>();
    constexpr int kFrames = 512;
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        mixer.mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * state.range(0));
}
BENCHMARK(BM_MixBuffer)->Args({8, 48000})->Args({32, 44100})->Args({128, 22050});

}  // namespace

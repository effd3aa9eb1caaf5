// Decoding one music loop, as its first play does at scene start and at game over: the shipped
// Ogg Vorbis against the WAV it was encoded from.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/resources/ogg_reader.h"
#include "engine/resources/wav_reader.h"

namespace {

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

template <bool (*Decode)(std::string_view, engine::AudioClipData&, std::string&)>
void decodeLoop(benchmark::State& state, const std::string& file) {
    std::string bytes = readAll(file);
    for (auto _ : state) {
        engine::AudioClipData clip;
        std::string error;
        if (!Decode(bytes, clip, error)) {
            state.SkipWithError((file + ": " + error).c_str());
            break;
        }
        benchmark::DoNotOptimize(clip.samples.data());
        state.SetItemsProcessed(state.items_processed() + std::int64_t(clip.fileFrames));
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024.0;
}

// A run loop (started with a scene) and a game-over loop (started as a run ends).
void BM_DecodeMusicOgg(benchmark::State& state, const char* name) {
    decodeLoop<engine::resources::decodeOgg>(
        state, std::string(REDRUN_GENERATED_RESOURCES "/Audio/") + name + ".ogg");
}
BENCHMARK_CAPTURE(BM_DecodeMusicOgg, run, "music_run")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeMusicOgg, gameover, "music_gameover")->Unit(benchmark::kMillisecond);

void BM_DecodeMusicWav(benchmark::State& state, const char* name) {
    decodeLoop<engine::resources::decodeWav>(
        state, std::string(REDRUN_SOUND_SOURCES "/Audio/") + name + ".wav");
}
BENCHMARK_CAPTURE(BM_DecodeMusicWav, run, "music_run")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeMusicWav, gameover, "music_gameover")->Unit(benchmark::kMillisecond);

}  // namespace

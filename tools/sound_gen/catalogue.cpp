// The list of sounds.
//
// To add a sound: write a function that returns its Signal (an effect in effects.cpp from a few
// Tones, a loop in music.cpp as a Song), then add one line below with its resource path, kind
// and allowed length. Keep each line's path as a plain "Audio/name" literal: the build reads
// the output file names from this file (sounds.cmake), so the new .wav is made and tracked
// without touching CMake. Levels and fades are applied here, not in the sound's own function.
#include "tools/sound_gen/catalogue.h"

#include "tools/sound_gen/effects.h"
#include "tools/sound_gen/music.h"

namespace sound_gen {
namespace {

using K = Kind;
namespace fx = effects;

constexpr SoundEntry kSounds[] = {
    {"Audio/music_menu", K::Music, 16, 32, music::menu},
    {"Audio/music_run", K::Music, 16, 32, music::run},
    {"Audio/music_gameover", K::Music, 6, 10, music::gameOver},
    {"Audio/music_run_dusk", K::Music, 16, 32, music::runDusk},
    {"Audio/music_gameover_dusk", K::Music, 6, 10, music::gameOverDusk},
    {"Audio/music_run_desert", K::Music, 16, 32, music::runDesert},
    {"Audio/music_gameover_desert", K::Music, 6, 10, music::gameOverDesert},
    {"Audio/coin", K::Effect, 0.05, 1.2, fx::coin},
    {"Audio/hit", K::Effect, 0.05, 1.2, fx::hit},
    {"Audio/shield_hit", K::Effect, 0.05, 1.2, fx::shieldHit},
    {"Audio/spike_shot", K::Effect, 0.05, 1.2, fx::spikeShot},
    {"Audio/launch", K::Effect, 0.05, 1.2, fx::launch},
    {"Audio/achievement", K::Effect, 0.05, 1.2, fx::achievement},
    {"Audio/new_best", K::Effect, 0.05, 1.2, fx::newBest},
    {"Audio/purchase", K::Effect, 0.05, 1.2, fx::purchase},
    {"Audio/click", K::Effect, 0.05, 1.2, fx::click},
    {"Audio/enemy_entry", K::Effect, 0.05, 1.2, fx::enemyEntry},
    {"Audio/life", K::Effect, 0.05, 1.2, fx::life},
    {"Audio/freeze", K::Effect, 0.05, 1.2, fx::freeze},
    {"Audio/death", K::Effect, 0.05, 1.2, fx::death},
    {"Audio/boss_hit", K::Effect, 0.05, 1.2, fx::bossHit},
    {"Audio/cage", K::Effect, 0.05, 1.2, fx::cage},
    {"Audio/unlock", K::Effect, 0.05, 1.2, fx::unlock},
};

// Every sound is mastered to a loudness, not a peak: a click and a long chord that peak alike
// are heard far apart (mastered by peak, the effects spread over 11 dB of loudness, from the
// cage at -18.3 to the boss hit at -7.4 dBFS). The effects' target is as loud as the spikiest
// of them allows: the cage and the click peak about 15 dB above their loudness, so at -17 they
// still keep under the ceiling. The music sits 7 dB under the effects, so a coin or a hit is
// heard over it without the music seeming to duck away; every loop, the menu's too, has the
// same loudness, so changing scene does not change the level.
constexpr double kEffectLoudnessDb = -17.0;
constexpr double kMusicLoudnessDb = kEffectLoudnessDb - 7.0;
// Headroom for the 16-bit rounding and for the mixer adding sounds together.
constexpr double kPeakCeilingDb = -1.0;
constexpr double kFadeIn = 0.001;  // seconds: keeps the attack, removes the step
constexpr double kFadeOut = 0.015;

}  // namespace

std::span<const SoundEntry> catalogue() {
    return kSounds;
}

Limits limitsFor(const SoundEntry& entry) {
    bool effect = entry.kind == Kind::Effect;
    return Limits{.channels = effect ? 1 : 2,
                  .minSeconds = entry.minSeconds,
                  .maxSeconds = entry.maxSeconds,
                  .loudnessDb = effect ? kEffectLoudnessDb : kMusicLoudnessDb,
                  .peakCeilingDb = kPeakCeilingDb,
                  .loops = !effect};
}

Signal render(const SoundEntry& entry) {
    Signal s = entry.make();
    if (entry.kind == Kind::Effect) {
        fadeEnds(s, kFadeIn, kFadeOut);
        scaleToLoudness(s, kEffectLoudnessDb);
    } else {
        scaleToLoudness(s, kMusicLoudnessDb);
    }
    return s;
}

}  // namespace sound_gen

#pragma once
// Every sound the game ships, by resource path, with the limits it is checked against.
#include <span>
#include <string_view>

#include "tools/sound_gen/signal.h"
#include "tools/sound_gen/sound_check.h"

namespace sound_gen {

enum class Kind {
    Effect,  // mono one-shot: ends faded to silence; all at one loudness
    Music,   // seamless loop, no fades; all at one loudness, under the effects'
};

struct SoundEntry {
    std::string_view path;  // resource path; the file is path + ".wav"
    Kind kind;
    double minSeconds, maxSeconds;
    Signal (*make)();
};

std::span<const SoundEntry> catalogue();

Limits limitsFor(const SoundEntry& entry);

// The entry's sound, levelled and faded for its kind: what is written to disk.
Signal render(const SoundEntry& entry);

}  // namespace sound_gen

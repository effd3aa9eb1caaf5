#pragma once
// The music loops, stereo and unmastered: each renders as one seamless cycle.
#include "tools/sound_gen/sequencer.h"

namespace sound_gen::music {

Song menuSong();      // calm and inviting: 100 bpm, G major, triangle lead over a soft arpeggio
Song runSong();       // driving: 140 bpm, C major, square lead, octave bass, full beat
Song gameOverSong();  // short and sad-ish: 80 bpm, A minor, three bars falling to E major
// The other worlds' own pair, in the same family.
Song runDuskSong();         // the boss world at dusk: 150 bpm, D minor, saw lead, heavier beat
Song runDesertSong();       // the desert: 128 bpm, E with a raised third, reedy lead, sway bass
Song gameOverDuskSong();    // 76 bpm, D minor falling to A major, saw lead
Song gameOverDesertSong();  // 84 bpm, A minor falling to E major, reedy lead, hand drum

Signal menu();
Signal run();
Signal gameOver();
Signal runDusk();
Signal runDesert();
Signal gameOverDusk();
Signal gameOverDesert();

}  // namespace sound_gen::music

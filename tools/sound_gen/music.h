#pragma once
// The music loops, stereo and unmastered: each renders as one seamless cycle.
#include "tools/sound_gen/sequencer.h"

namespace sound_gen::music {

Song menuSong();      // calm and inviting: 100 bpm, G major, triangle lead over a soft arpeggio
Song runSong();       // driving: 140 bpm, C major, square lead, octave bass, full beat
Song gameOverSong();  // short and sad-ish: 80 bpm, A minor, three bars falling to E major

Signal menu();
Signal run();
Signal gameOver();

}  // namespace sound_gen::music

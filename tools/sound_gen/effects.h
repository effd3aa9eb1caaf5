#pragma once
// The one-shot effects, mono and unmastered: the catalogue levels them and fades their ends.
#include "tools/sound_gen/signal.h"

namespace sound_gen::effects {

Signal coin();         // bright two-note ding
Signal hit();          // thud with noise
Signal shieldHit();    // metallic ping
Signal spikeShot();    // quick zap
Signal launch();       // whoosh
Signal achievement();  // ascending arpeggio fanfare
Signal newBest();      // triumphant short jingle
Signal purchase();     // cash-register chime
Signal click();        // soft interface tick
Signal enemyEntry();   // low warning blip
Signal life();         // warm rising chime
Signal freeze();       // icy shimmer
Signal death();        // falling tone
Signal bossHit();      // heavy impact
Signal cage();         // metal clank
Signal unlock();       // sparkly chord

}  // namespace sound_gen::effects

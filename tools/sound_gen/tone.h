#pragma once
// One voice playing one note: oscillator, pitch glide and vibrato, envelope, filters, pan.
// Effects are built from a few tones; the sequencer plays tones for the music.
#include <cstddef>
#include <cstdint>

#include "tools/sound_gen/envelope.h"
#include "tools/sound_gen/oscillator.h"
#include "tools/sound_gen/signal.h"

namespace sound_gen {

struct Tone {
    Wave wave = Wave::Pulse;
    double duty = 0.5;  // pulse only
    double hz = 440;
    double endHz = 0;   // pitch glides towards this; 0 holds the pitch
    double glide = 0;   // time constant of the glide in seconds; 0 sweeps evenly (in pitch)
                        // over the whole tone
    double gate = 0.1;  // seconds held before the release
    Envelope env{};
    double gain = 0.5;
    double pan = 0;  // -1 left to 1 right; ignored for mono
    double vibratoHz = 0;
    double vibratoSemitones = 0;
    double vibratoDelay = 0;   // seconds before the vibrato sets in (it then fades in as long)
    double detuneCents = 0;    // a second oscillator this far sharp thickens the voice
    double lowpassHz = 0;      // 0: off
    double highpassHz = 0;     // 0: off
    double bandpassHz = 0;     // 0: off; the other two are ignored when set
    double bandpassEndHz = 0;  // a band-pass sweep, like the pitch
    double q = 0.707;
    std::uint32_t seed = 1;  // noise

    double seconds() const { return env.length(gate); }
};

// Adds the tone into `out` from `frame` on. When `wrap` is set the part that runs past the end
// comes round to the start, which is how a loop's last notes ring into its first bar; otherwise
// it is cut.
void addTone(Signal& out, std::size_t frame, const Tone& tone, bool wrap = false);
inline void addTone(Signal& out, double atSeconds, const Tone& tone) {
    addTone(out, framesFor(atSeconds), tone, false);
}

}  // namespace sound_gen

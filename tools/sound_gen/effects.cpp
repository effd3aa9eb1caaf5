/*
 * Builds short mono sounds by mixing a few synthesised layers into a silent buffer. Each effect
 * fixes its buffer's length first, then lays voices over it at start times in seconds, through
 * addTone directly or through strike and tick. A voice sounds for its gate plus its envelope's
 * release, so start, gate and release together should stay within the buffer. Gains only balance
 * the layers against one another, because the catalogue later fades the ends and scales the signal
 * to one loudness. The functions share no state, and the one random scatter starts from a fixed
 * seed.
 */
#include "tools/sound_gen/effects.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "tools/sound_gen/filter.h"
#include "tools/sound_gen/tone.h"

namespace sound_gen::effects {
namespace {

// The catalogue accepts effects from 0.05 to 1.2 seconds long, so the length asked for here has to
// fit that range.
Signal mono(double seconds) {
    return Signal::silenceFor(1, seconds);
}

// With sustain at zero the level keeps falling while the gate is held, so the decay shapes the
// sound and the gate decides when the release takes over. With decay 0.12 and gate 0.06, as in
// coin's second note, the level at the gate is exp(-0.059 / 0.12), about 0.61, and the release
// fades from there.
Envelope struck(double decay, double release = 0.05) {
    return {0.001, decay, 0.0, release};
}

// Struck metal: sine partials at inharmonic ratios, the higher ones dying sooner.
struct Partial {
    // The ratio multiplies the strike's base frequency; the decay is a time constant in seconds.
    double ratio, gain, decay;
};
void strike(Signal& s, double at, double hz, std::initializer_list<Partial> partials, double ring) {
    for (const Partial& p : partials)
        addTone(s, at,
                Tone{.wave = Wave::Sine,
                     .hz = hz * p.ratio,
                     .gate = ring,
                     .env = struck(p.decay, 0.08),
                     .gain = p.gain});
}

// A short, bright burst of noise: the contact at the start of a strike.
void tick(Signal& s, double at, double highpassHz, double seconds, double gain) {
    // The release is as long as the gate, so the burst lasts twice the given seconds: 0.006 makes
    // 12 ms of noise.
    addTone(s, at,
            Tone{.wave = Wave::Noise,
                 .hz = kSampleRate,
                 .gate = seconds,
                 .env = struck(seconds / 2, seconds),
                 .gain = gain,
                 .highpassHz = highpassHz});
}

}  // namespace

Signal coin() {
    // The second note ends at 0.065 + 0.06 + 0.28 = 0.405 s, just inside the buffer.
    Signal s = mono(0.42);
    // B5 then E6, a fourth up: the classic pick-up interval.
    addTone(s, 0.0,
            Tone{.hz = noteHz("B5"), .gate = 0.06, .env = {0.001, 0.08, 0.4, 0.02}, .gain = 0.45});
    // Starts 15 ms before the first note's release ends at 0.08 s, so no gap opens between the
    // two.
    addTone(s, 0.065,
            Tone{.hz = noteHz("E6"), .gate = 0.06, .env = struck(0.12, 0.28), .gain = 0.5});
    // An octave above the second note and dying sooner, this brightens the attack and then leaves
    // the plain note ringing.
    addTone(s, 0.065,
            Tone{.wave = Wave::Sine,
                 .hz = 2 * noteHz("E6"),
                 .gate = 0.05,
                 .env = struck(0.08, 0.2),
                 .gain = 0.15});
    return s;
}

Signal hit() {
    Signal s = mono(0.34);
    // The glide is much shorter than the gate, so the pitch falls mainly at the start and is heard
    // as a blow rather than a slide.
    addTone(s, 0.0,
            Tone{.wave = Wave::Sine,
                 .hz = 170,
                 .endHz = 48,
                 .glide = 0.045,
                 .gate = 0.12,
                 .env = struck(0.09, 0.15),
                 .gain = 1.0});
    addTone(s, 0.0,
            Tone{.wave = Wave::Noise,
                 .hz = kSampleRate,
                 .gate = 0.04,
                 .env = struck(0.03, 0.06),
                 .gain = 0.7,
                 .lowpassHz = 2600});
    // Held noise at a low rate gives the thud its grit.
    addTone(s, 0.0,
            Tone{.wave = Wave::Noise,
                 .hz = 3000,
                 .gate = 0.03,
                 .env = struck(0.025, 0.05),
                 .gain = 0.35,
                 .lowpassHz = 1500,
                 .seed = 7});
    return s;
}

Signal shieldHit() {
    Signal s = mono(0.75);
    // The lowest partial still has about 15% of its level when the 0.6 s ring ends, while the
    // highest, near 7563 Hz with a 0.07 s decay, has long died away.
    strike(s, 0.0, 1480,
           {{1.0, 0.8, 0.32}, {2.32, 0.5, 0.2}, {3.74, 0.35, 0.12}, {5.11, 0.2, 0.07}}, 0.6);
    tick(s, 0.0, 3500, 0.006, 0.4);
    return s;
}

Signal spikeShot() {
    Signal s = mono(0.19);
    addTone(s, 0.0,
            Tone{.wave = Wave::Saw,
                 .hz = 2300,
                 .endHz = 170,
                 .gate = 0.13,
                 .env = {0.001, 0.2, 0.6, 0.04},
                 .gain = 0.6,
                 .lowpassHz = 7000});
    // Both ends of this sweep are half the saw's, 1150 against 2300 and 85 against 170, so the
    // pulse stays an octave below it all the way down. Change the two sweeps together.
    addTone(s, 0.0,
            Tone{.duty = 0.25,
                 .hz = 1150,
                 .endHz = 85,
                 .gate = 0.13,
                 .env = {0.001, 0.2, 0.6, 0.04},
                 .gain = 0.4});
    return s;
}

Signal launch() {
    Signal s = mono(0.8);
    // Air: noise through a band that sweeps up as the body leaves.
    addTone(s, 0.0,
            Tone{.wave = Wave::Noise,
                 .hz = kSampleRate,
                 .gate = 0.5,
                 .env = {0.22, 0.25, 0.35, 0.25},
                 .gain = 1.0,
                 .bandpassHz = 260,
                 .bandpassEndHz = 3200,
                 .q = 1.6,
                 .seed = 11});
    // A low swell under the air. It ends at 0.35 + 0.2 = 0.55 s, so the noise, which lasts until
    // 0.75 s, is left to finish alone.
    addTone(s, 0.0,
            Tone{.wave = Wave::Sine,
                 .hz = 80,
                 .endHz = 210,
                 .gate = 0.35,
                 .env = {0.12, 0.2, 0.3, 0.2},
                 .gain = 0.25});
    return s;
}

Signal achievement() {
    Signal s = mono(0.95);
    const char* run[] = {"C5", "E5", "G5", "C6"};
    // Notes start every 65 ms but last 0.05 + 0.04 = 90 ms, so they overlap slightly. The fourth
    // ends at 0.285 s, just after the held notes enter at 0.28 s.
    for (int i = 0; i < 4; ++i)
        addTone(s, 0.065 * i,
                Tone{.duty = 0.25,
                     .hz = noteHz(run[i]),
                     .gate = 0.05,
                     .env = {0.001, 0.1, 0.5, 0.04},
                     .gain = 0.45});
    Tone hold{.hz = noteHz("E6"),
              .gate = 0.32,
              .env = {0.003, 0.2, 0.6, 0.3},
              .gain = 0.4,
              .vibratoHz = 6,
              .vibratoSemitones = 0.15,
              .vibratoDelay = 0.1};
    addTone(s, 0.28, hold);
    // Only wave, pitch and gain change, so the lower voice keeps the same gate, envelope and
    // vibrato and the two swell and waver as one.
    hold.wave = Wave::Triangle;
    hold.hz = noteHz("C6");
    hold.gain = 0.5;
    addTone(s, 0.28, hold);
    return s;
}

Signal newBest() {
    Signal s = mono(1.15);
    struct Step {
        double at;
        const char* note;
        double gate;
    };
    Tone lead{.gate = 0.07, .env = {0.002, 0.12, 0.6, 0.04}, .gain = 0.4};
    // Each gate plus the 0.04 s release reaches just past the next start: the E6 at 0.3 ends at
    // 0.46, and the D6 enters at 0.45.
    for (Step n : {Step{0.0, "E5", 0.07}, Step{0.1, "G5", 0.07}, Step{0.2, "C6", 0.07},
                   Step{0.3, "E6", 0.12}, Step{0.45, "D6", 0.07}}) {
        lead.hz = noteHz(n.note);
        lead.gate = n.gate;
        addTone(s, n.at, lead);
    }
    // The last note, held with its harmony and a slow vibrato: the "ta-daa".
    Tone last{.hz = noteHz("E6"),
              .gate = 0.3,
              .env = {0.003, 0.25, 0.6, 0.3},
              .gain = 0.4,
              .vibratoHz = 5.5,
              .vibratoSemitones = 0.2,
              .vibratoDelay = 0.08};
    // This ends at 0.55 + 0.3 + 0.3 = 1.15 s, exactly the buffer's length. A longer hold needs a
    // longer buffer, and the catalogue stops at 1.2 s.
    addTone(s, 0.55, last);
    last.duty = 0.25;
    last.hz = noteHz("G6");
    last.gain = 0.22;
    addTone(s, 0.55, last);
    Tone bass{.wave = Wave::Triangle, .gate = 0.4, .env = {0.003, 0.3, 0.6, 0.05}, .gain = 0.55};
    for (Step n : {Step{0.0, "C4", 0.4}, Step{0.45, "G3", 0.08}, Step{0.55, "C4", 0.3}}) {
        bass.hz = noteHz(n.note);
        bass.gate = n.gate;
        // The bass note at 0.55 s alone gets the long release, so it dies away together with the
        // held lead; the earlier ones stop quickly.
        bass.env.release = n.at > 0.5 ? 0.3 : 0.05;
        addTone(s, n.at, bass);
    }
    return s;
}

Signal purchase() {
    Signal s = mono(0.8);
    // The drawer's clack, then the bell struck twice in quick succession.
    tick(s, 0.0, 1800, 0.02, 0.6);
    addTone(s, 0.0,
            Tone{.wave = Wave::Noise,
                 .hz = 6000,
                 .gate = 0.015,
                 .env = struck(0.01, 0.02),
                 .gain = 0.4,
                 .bandpassHz = 1200,
                 .q = 2,
                 .seed = 5});
    // The array behind a named initializer_list lives as long as the variable, so it can be passed
    // on to strike but must not be kept beyond this function.
    std::initializer_list<Partial> bell = {{1.0, 0.7, 0.35}, {2.76, 0.35, 0.18}, {5.4, 0.15, 0.08}};
    strike(s, 0.05, noteHz("E6"), bell, 0.6);
    strike(s, 0.05, noteHz("C7"), {{1.0, 0.45, 0.3}, {2.76, 0.2, 0.12}}, 0.6);
    // The second stroke comes 80 ms later on the upper bell's pitch, softer and shorter than the
    // first.
    strike(s, 0.13, noteHz("C7"), {{1.0, 0.3, 0.25}, {2.76, 0.12, 0.1}}, 0.5);
    return s;
}

Signal click() {
    // The sine is over after 26 ms, but a buffer cut to fit it would fall under the catalogue's
    // 0.05 s minimum.
    Signal s = mono(0.06);
    // Soft: a short falling sine through a low-pass, only a breath of noise on top.
    addTone(s, 0.0,
            Tone{.wave = Wave::Sine,
                 .hz = 2200,
                 .endHz = 1300,
                 .gate = 0.006,
                 .env = struck(0.008, 0.02),
                 .gain = 0.7,
                 .lowpassHz = 4000});
    tick(s, 0.0, 2500, 0.003, 0.15);
    return s;
}

Signal enemyEntry() {
    Signal s = mono(0.48);
    Tone blip{.duty = 0.25,
              .hz = noteHz("G3"),
              .endHz = noteHz("F#3"),
              .gate = 0.09,
              .env = {0.002, 0.06, 0.7, 0.04},
              .gain = 0.5,
              .lowpassHz = 1800};
    addTone(s, 0.0, blip);
    // A separate copy: later edits to blip do not reach it, so pitch, gate and release are carried
    // across again before the second pair.
    Tone sub = blip;
    sub.wave = Wave::Triangle;
    sub.hz /= 2;
    sub.endHz /= 2;
    addTone(s, 0.0, sub);
    blip.hz = noteHz("D3");
    blip.endHz = noteHz("C#3");
    blip.gate = 0.16;
    blip.env.release = 0.12;
    // The first pair ends at 0.09 + 0.04 = 0.13 s, which leaves 40 ms of silence to separate the
    // two blips.
    addTone(s, 0.17, blip);
    sub.hz = blip.hz / 2;
    sub.endHz = blip.endHz / 2;
    sub.gate = blip.gate;
    sub.env.release = blip.env.release;
    addTone(s, 0.17, sub);
    return s;
}

Signal life() {
    Signal s = mono(0.62);
    const char* rise[] = {"C5", "G5", "C6"};
    for (int i = 0; i < 3; ++i) {
        bool last = i == 2;
        // Each note starts a semitone flat and slides up to its pitch. The last one also gets a
        // longer gate, a longer release and vibrato, and ends at 0.14 + 0.18 + 0.3 = 0.62 s, the
        // whole buffer.
        Tone t{.wave = Wave::Triangle,
               .hz = semitones(noteHz(rise[i]), -1),
               .endHz = noteHz(rise[i]),
               .glide = 0.015,
               .gate = last ? 0.18 : 0.06,
               .env = {0.003, 0.2, 0.4, last ? 0.3 : 0.1},
               .gain = 0.5,
               .vibratoHz = 5,
               .vibratoSemitones = last ? 0.1 : 0,
               .vibratoDelay = 0.06,
               .lowpassHz = 3500};
        addTone(s, 0.07 * i, t);
        t.wave = Wave::Sine;
        // Both ends of the slide are doubled, so the overtone stays an octave up while the pitch
        // moves.
        t.hz *= 2;
        t.endHz *= 2;
        t.gain = 0.15;
        addTone(s, 0.07 * i, t);
    }
    return s;
}

Signal freeze() {
    Signal s = mono(1.0);
    // Crystals: high sine pings at scattered pitches and times, over a breath of frost.
    Noise scatter(2024);
    // Each ping draws three numbers, in the order time, pitch, gain. Adding, dropping or
    // reordering a draw changes the pings after it, even with the same seed.
    for (int i = 0; i < 14; ++i) {
        double at = 0.55 * scatter.unit();
        double hz = 2600 + 4200 * scatter.unit();
        addTone(s, at,
                Tone{.wave = Wave::Sine,
                     .hz = hz,
                     .gate = 0.12,
                     .env = struck(0.12, 0.15),
                     .gain = 0.18 + 0.1 * scatter.unit(),
                     .vibratoHz = 11,
                     .vibratoSemitones = 0.08});
    }
    addTone(s, 0.0,
            Tone{.wave = Wave::Noise,
                 .hz = kSampleRate,
                 .gate = 0.5,
                 .env = {0.2, 0.3, 0.4, 0.35},
                 .gain = 0.22,
                 .highpassHz = 6000,
                 .seed = 3});
    addTone(s, 0.0,
            Tone{.wave = Wave::Sine,
                 .hz = 3100,
                 .endHz = 2100,
                 .gate = 0.6,
                 .env = {0.05, 0.4, 0.3, 0.3},
                 .gain = 0.2,
                 .vibratoHz = 14,
                 .vibratoSemitones = 0.3});
    return s;
}

Signal death() {
    Signal s = mono(1.1);
    // A sustain of 1.0 cancels the decay term, so the level stays full from the end of the attack
    // to the gate and the pitch alone carries the fall.
    Tone fall{.hz = 880,
              .endHz = 100,
              .gate = 0.85,
              .env = {0.002, 1.0, 1.0, 0.2},
              .gain = 0.45,
              .vibratoHz = 9,
              .vibratoSemitones = 0.4,
              .lowpassHz = 3200};
    addTone(s, 0.0, fall);
    fall.wave = Wave::Triangle;
    fall.hz /= 2;
    fall.endHz /= 2;
    fall.gain = 0.5;
    addTone(s, 0.0, fall);
    return s;
}

Signal bossHit() {
    Signal s = mono(0.9);
    addTone(s, 0.0,
            Tone{.wave = Wave::Sine,
                 .hz = 120,
                 .endHz = 32,
                 .glide = 0.09,
                 .gate = 0.35,
                 .env = struck(0.25, 0.35),
                 .gain = 1.0});
    addTone(s, 0.0,
            Tone{.wave = Wave::Noise,
                 .hz = kSampleRate,
                 .gate = 0.08,
                 .env = struck(0.08, 0.18),
                 .gain = 0.8,
                 .lowpassHz = 900});
    addTone(s, 0.0,
            Tone{.wave = Wave::Noise,
                 .hz = 1800,
                 .gate = 0.05,
                 .env = struck(0.05, 0.08),
                 .gain = 0.4,
                 .seed = 9});
    addTone(s, 0.0,
            Tone{.hz = 73,
                 .endHz = 40,
                 .glide = 0.1,
                 .gate = 0.2,
                 .env = struck(0.15, 0.2),
                 .gain = 0.4,
                 .lowpassHz = 420});
    // Works on the sum of the four layers, so it has to follow the last addTone; a layer mixed in
    // later would miss the shaping.
    saturate(s, 2.5);  // the weight is in the crunch
    return s;
}

Signal cage() {
    Signal s = mono(0.6);
    std::initializer_list<Partial> bar = {{1.0, 0.7, 0.22},
                                          {1.58, 0.55, 0.16},
                                          {2.31, 0.45, 0.11},
                                          {3.17, 0.3, 0.08},
                                          {4.43, 0.2, 0.05}};
    tick(s, 0.0, 1200, 0.012, 0.7);
    strike(s, 0.0, 420, bar, 0.4);
    // The bars settle against each other: a smaller, slightly higher second clank.
    tick(s, 0.09, 1500, 0.008, 0.35);
    // Uses the bar's first three ratios on a base of 465 Hz instead of 420, less than two
    // semitones up, with lower gains and shorter decays, so it is heard as the same metal struck
    // more lightly.
    strike(s, 0.09, 465, {{1.0, 0.35, 0.15}, {1.58, 0.3, 0.1}, {2.31, 0.2, 0.07}}, 0.3);
    return s;
}

Signal unlock() {
    Signal s = mono(0.95);
    for (const char* note : {"C6", "E6", "G6"}) {
        addTone(s, 0.0,
                Tone{.wave = Wave::Triangle,
                     .hz = noteHz(note),
                     .gate = 0.4,
                     .env = {0.01, 0.3, 0.5, 0.45},
                     .gain = 0.3,
                     .vibratoHz = 6,
                     .vibratoSemitones = 0.08,
                     .vibratoDelay = 0.1});
    }
    const char* sparkle[] = {"C7", "G7", "E7", "C8", "G7", "E8"};
    // Each sparkle lasts 0.15 s and a new one starts every 0.05 s, so up to three overlap. The
    // last ends at 0.40 s, just as the chord's gate closes and its long release begins.
    for (int i = 0; i < 6; ++i)
        addTone(s, 0.05 * i,
                Tone{.wave = Wave::Sine,
                     .hz = noteHz(sparkle[i]),
                     .gate = 0.03,
                     .env = struck(0.06, 0.12),
                     .gain = 0.22});
    return s;
}

}  // namespace sound_gen::effects

/*
 * Writes the background loops as text: each song is a tempo, a length in beats and a list of
 * tracks, whose patterns hold one token per step with bar lines between. Helpers spell out
 * repetitive patterns and build shared voices, the song functions assemble tracks from them, and
 * the public functions pass the finished song to renderLoop. A full-length pattern comes to beats
 * times stepsPerBeat tokens, and lead, chords and bass must agree bar for bar, since each track
 * spells out the harmony separately. Gains set the balance within a song, as the catalogue later
 * scales the whole loop.
 */
#include "tools/sound_gen/music.h"

#include <string>
#include <vector>

namespace sound_gen::music {
namespace {

// One bar of arpeggio per chord: the chord's notes, `steps` long, cycling upwards.
std::string arpeggio(const std::vector<std::vector<std::string>>& chords, int steps) {
    std::string out;
    for (const auto& chord : chords) {
        // Four notes over 16 steps run through the chord four times; eight notes over eight steps
        // play it once, in the order given. The index is taken modulo the chord's size, so a chord
        // needs at least one note.
        for (int i = 0; i < steps; ++i) out += chord[std::size_t(i) % chord.size()] + ' ';
        out += "| ";
    }
    return out;
}

// Bass on eighths that jump between the root and its octave: the drive of the run music.
std::string octaveBass(const std::vector<std::string>& roots) {
    std::string out;
    for (const std::string& root : roots) {
        // Roots come without an octave number: C becomes C2 and C3, Bb becomes Bb2 and Bb3.
        std::string low = root + "2", high = root + "3";
        // Each pass adds four steps, two notes with a dash after each, so four passes fill a
        // 16-step bar. This suits songs with four steps to the beat and four beats to the bar.
        for (int i = 0; i < 4; ++i) out += low + " - " + high + " - ";
        out += "| ";
    }
    return out;
}

// Maps each letter of the drum patterns to the tones that make up that drum. A pattern played on
// this kit has to keep to k, s, h, o and t. The level multiplies every gain, which makes the whole
// kit louder or softer without changing its balance. The transparent less<> comparator lets the
// map be searched with a string view, without building a string.
std::map<std::string, std::vector<Tone>, std::less<>> drumKit(double level) {
    // The short glide puts most of the fall from 150 to 45 Hz at the start, which gives the kick
    // its knock.
    Tone kick{.wave = Wave::Sine,
              .hz = 150,
              .endHz = 45,
              .glide = 0.03,
              .gate = 0.08,
              .env = {0.0005, 0.12, 0.0, 0.08},
              .gain = 0.9 * level};
    Tone snareBody{.wave = Wave::Sine,
                   .hz = 200,
                   .endHz = 150,
                   .glide = 0.05,
                   .gate = 0.05,
                   .env = {0.0005, 0.05, 0.0, 0.05},
                   .gain = 0.35 * level};
    // Shares the letter s with the body and outlasts it: 0.08 + 0.08 = 0.16 s against 0.10 s, so
    // the snare ends in noise.
    Tone snareNoise{.wave = Wave::Noise,
                    .hz = kSampleRate,
                    .gate = 0.08,
                    .env = {0.0005, 0.06, 0.0, 0.08},
                    .gain = 0.45 * level,
                    .pan = -0.1,
                    .bandpassHz = 2800,
                    .q = 0.8,
                    .seed = 17};
    Tone hat{.wave = Wave::Noise,
             .hz = kSampleRate,
             .gate = 0.015,
             .env = {0.0005, 0.012, 0.0, 0.025},
             .gain = 0.22 * level,
             .pan = 0.25,
             .highpassHz = 7500,
             .seed = 23};
    // Copied from the closed hat so that both keep the same filter, pan and gain. Only the length
    // differs, 0.17 s against 0.04 s.
    Tone openHat = hat;
    openHat.gate = 0.09;
    openHat.env = {0.0005, 0.08, 0.0, 0.08};
    Tone tom{.wave = Wave::Sine,
             .hz = 120,
             .endHz = 80,
             .glide = 0.06,
             .gate = 0.1,
             .env = {0.0005, 0.15, 0.0, 0.1},
             .gain = 0.6 * level,
             .pan = 0.15};
    return {{"k", {kick}},
            {"s", {snareBody, snareNoise}},
            {"h", {hat}},
            {"o", {openHat}},
            {"t", {tom}}};
}

// Bass in a three-three-two lilt under each root: the sway of the desert music.
std::string swayBass(const std::vector<std::string>& roots) {
    std::string out;
    for (const std::string& root : roots) {
        std::string low = root + "2", high = root + "3";
        // A dot lets the note before it carry on, so the groups last 3 + 3 + 2 steps, and two
        // rounds of them fill a 16-step bar.
        out += low + " . . " + low + " . . " + high + " . " + low + " . . " + low + " . . " + high +
               " . | ";
    }
    return out;
}

// The three soft chords of a game-over loop: detuned pulses through a low-pass, slow to swell,
// one pattern per chord tone, spread across the stereo field.
void addPads(Song& song, const char* const (&voices)[3], double gain) {
    // The pad sets no pitch of its own; the notes come from the pattern of each track it is used
    // in.
    Tone pad{.duty = 0.5,
             .env = {0.15, 0.8, 0.5, 0.3},
             .gain = gain,
             .detuneCents = 8,
             .lowpassHz = 1200};
    // One position per chord tone, matched to voices by index. The parameter is a reference to an
    // array of exactly three strings, so the compiler rejects a call with another count.
    double pans[] = {-0.3, 0.0, 0.3};
    for (int i = 0; i < 3; ++i) {
        pad.pan = pans[i];
        song.tracks.push_back(Track{.voice = pad, .legato = 0.95, .pattern = voices[i]});
    }
}

}  // namespace

// 48 beats of two steps make 96 steps, or 12 bars of eight. At 100 bpm that lasts 28.8 s, within
// the 16 to 32 s the catalogue allows. The echo of 0.75 beats comes 0.45 s later, which is one and
// a half steps, so its first repeat falls between the steps.
Song menuSong() {
    Song song{.bpm = 100, .beats = 48, .stepsPerBeat = 2, .echoBeats = 0.75, .echoFeedback = 0.4};
    // G | Em | C | D || G | Em | Am | D || C | D | Bm | C D
    std::string lead =
        "B4 . . . D5 . G5 . | G5 . E5 . . . B4 . | C5 . E5 . G5 . . . | F#5 . . . E5 . D5 . | "
        "B4 . D5 . G5 . B5 . | A5 . G5 . E5 . . . | C5 . E5 . A5 . G5 . | F#5 . . . . . . . | "
        "E5 . . . G5 . C6 . | B5 . A5 . F#5 . D5 . | D5 . F#5 . B5 . A5 . | G5 . E5 . D5 . A4 .";
    // A step lasts 0.3 s at this tempo, so the 0.15 s vibrato delay lets a note speak plainly
    // before it starts to waver.
    song.tracks.push_back(Track{.voice = {.wave = Wave::Triangle,
                                          .env = {0.01, 0.3, 0.7, 0.12},
                                          .gain = 0.42,
                                          .vibratoHz = 5,
                                          .vibratoSemitones = 0.12,
                                          .vibratoDelay = 0.15},
                                .legato = 0.95,
                                .echo = 0.35,
                                .pattern = lead});
    // Each inner list is one bar of eight notes, used once. The twelfth is split between C and D,
    // as the last bar of the bass is, so changing that bar means changing both tracks.
    song.tracks.push_back(
        Track{.voice = {.duty = 0.5,
                        .env = {0.004, 0.15, 0.3, 0.1},
                        .gain = 0.13,
                        .pan = 0.35,
                        .lowpassHz = 1800},
              .legato = 0.8,
              .echo = 0.2,
              .pattern = arpeggio({{"G3", "D4", "G4", "B4", "D5", "B4", "G4", "D4"},
                                   {"E3", "B3", "E4", "G4", "B4", "G4", "E4", "B3"},
                                   {"C4", "G4", "C5", "E5", "G4", "E5", "C5", "G4"},
                                   {"D4", "A4", "D5", "F#5", "A4", "F#5", "D5", "A4"},
                                   {"G3", "D4", "G4", "B4", "D5", "B4", "G4", "D4"},
                                   {"E3", "B3", "E4", "G4", "B4", "G4", "E4", "B3"},
                                   {"A3", "E4", "A4", "C5", "E5", "C5", "A4", "E4"},
                                   {"D4", "A4", "D5", "F#5", "A4", "F#5", "D5", "A4"},
                                   {"C4", "G4", "C5", "E5", "G4", "E5", "C5", "G4"},
                                   {"D4", "A4", "D5", "F#5", "A4", "F#5", "D5", "A4"},
                                   {"B3", "F#4", "B4", "D5", "F#4", "D5", "B4", "F#4"},
                                   {"C4", "E4", "G4", "E4", "D4", "F#4", "A4", "F#4"}},
                                  8)});
    // Two notes to a bar, the root and then its fifth, which sometimes lies below: C3 goes down to
    // G2. The last bar has two chords, so it plays both roots instead.
    song.tracks.push_back(Track{
        .voice = {.wave = Wave::Triangle, .env = {0.01, 0.4, 0.6, 0.15}, .gain = 0.5},
        .legato = 0.9,
        .pattern =
            "G2 . . . D3 . . . | E2 . . . B2 . . . | C3 . . . G2 . . . | D3 . . . A2 . . . | "
            "G2 . . . D3 . . . | E2 . . . B2 . . . | A2 . . . E3 . . . | D3 . . . A2 . . . | "
            "C3 . . . G2 . . . | D3 . . . A2 . . . | B2 . . . F#2 . . . | C3 . . . D3 . . ."});
    // One bar of eight steps. It divides the 96 steps of the song evenly, so repeating it ends on
    // the loop point. The low level keeps the drums behind the melody.
    song.tracks.push_back(Track{.kit = drumKit(0.45), .pattern = "k h - h - h - h"});
    return song;
}

// 64 beats of four steps make 256 steps, or 16 bars of 16, and last about 27.4 s at 140 bpm. The
// echo of 0.75 beats is exactly three steps, so its repeats land on the grid between the beats.
Song runSong() {
    Song song{.bpm = 140, .beats = 64, .stepsPerBeat = 4, .echoBeats = 0.75, .echoFeedback = 0.3};
    // C | G | Am | F || C | G | F | G || Am | F | C | G || Am | F | G | G
    std::string lead =
        "E5 . G5 . C6 . . . B5 . G5 . E5 . D5 . | D5 . . . B4 . D5 . G5 . . . F5 . E5 . | "
        "E5 . . . C5 . E5 . A5 . . . G5 . E5 . | F5 . . . A5 . . . C6 . A5 . G5 . F5 . | "
        "E5 . G5 . C6 . . . D6 . C6 . B5 . G5 . | B5 . . . G5 . B5 . D6 . . . C6 . B5 . | "
        "A5 . C6 . A5 . F5 . G5 . A5 . F5 . E5 . | D5 . . . . . . . G5 . A5 . B5 . D6 . | "
        "C6 . . . B5 . A5 . E5 . . . A5 . B5 . | C6 . . . A5 . F5 . C6 . . . D6 . C6 . | "
        "E6 . . . D6 . C6 . G5 . . . C6 . D6 . | D6 . . . . . . . B5 . . . G5 . . . | "
        "C6 . B5 . A5 . E5 . A5 . B5 . C6 . E6 . | F6 . . . E6 . C6 . A5 . . . C6 . . . | "
        "B5 . . . D6 . . . G5 . . . B5 . . . | D6 . C6 . B5 . A5 . G5 . F5 . E5 . D5 . |";
    // The same lead string also feeds the next track, so an edit to the melody reaches both.
    song.tracks.push_back(Track{.voice = {.duty = 0.5,
                                          .env = {0.003, 0.12, 0.6, 0.05},
                                          .gain = 0.26,
                                          .pan = -0.05,
                                          .vibratoHz = 5.5,
                                          .vibratoSemitones = 0.12,
                                          .vibratoDelay = 0.12,
                                          .lowpassHz = 5000},
                                .legato = 0.85,
                                .echo = 0.25,
                                .pattern = lead});
    // The lead doubled an octave down on a thin pulse, quietly, for body.
    song.tracks.push_back(Track{.voice = {.duty = 0.125,
                                          .env = {0.003, 0.12, 0.5, 0.05},
                                          .gain = 0.08,
                                          .pan = 0.3,
                                          .lowpassHz = 3000},
                                .transpose = -12,
                                .legato = 0.85,
                                .pattern = lead});
    // Four rising notes per chord, so a bar of 16 steps plays each chord four times over.
    std::vector<std::string> c{"C4", "E4", "G4", "C5"}, g{"G3", "B3", "D4", "G4"},
        am{"A3", "C4", "E4", "A4"}, f{"F3", "A3", "C4", "F4"};
    // These sixteen chords have to follow the same order as the bass roots below, where a minor
    // chord appears as its root alone: am here is A there.
    song.tracks.push_back(
        Track{.voice = {.duty = 0.125,
                        .env = {0.001, 0.05, 0.3, 0.03},
                        .gain = 0.13,
                        .pan = 0.4,
                        .lowpassHz = 4500},
              .legato = 0.7,
              .echo = 0.1,
              .pattern = arpeggio({c, g, am, f, c, g, f, g, am, f, c, g, am, f, g, g}, 16)});
    song.tracks.push_back(Track{
        .voice = {.duty = 0.25, .env = {0.002, 0.1, 0.7, 0.03}, .gain = 0.34, .lowpassHz = 1100},
        .legato = 0.8,
        .pattern = octaveBass(
            {"C", "G", "A", "F", "C", "G", "F", "G", "A", "F", "C", "G", "A", "F", "G", "G"})});
    std::string beat = "k - h - s - h - k - k - s - h h | ";
    std::string drums;
    // The loop makes fifteen bars and the fill is the sixteenth. The test bar % 4 == 3 picks the
    // fourth, eighth and twelfth bars, which end on an open hat instead of two closed ones,
    // marking the end of each four-bar phrase.
    for (int bar = 0; bar < 15; ++bar)
        drums += bar % 4 == 3 ? "k - h - s - h - k - k - s - o - | " : beat;
    drums += "k - h - s - h - s s s - s s s s";  // the fill back to the top
    song.tracks.push_back(Track{.kit = drumKit(1.0), .pattern = drums});
    return song;
}

// 12 beats of two steps make three bars of eight. At 80 bpm the loop lasts 9 s, and the catalogue
// allows 6 to 10 s, so a tempo under 72 bpm would make it too long.
Song gameOverSong() {
    Song song{.bpm = 80, .beats = 12, .stepsPerBeat = 2, .echoBeats = 1.0, .echoFeedback = 0.3};
    // Am | F Dm | E
    song.tracks.push_back(
        Track{.voice = {.wave = Wave::Triangle,
                        .env = {0.01, 0.4, 0.6, 0.25},
                        .gain = 0.45,
                        .vibratoHz = 4.5,
                        .vibratoSemitones = 0.18,
                        .vibratoDelay = 0.2},
              .legato = 0.95,
              .echo = 0.3,
              .pattern = "E5 . D5 . C5 . B4 . | A4 . . . D5 . C5 . | B4 . . . . . G#4 ."});
    // Each string is one voice, so a chord is read downwards: A3, C4, E4 is Am, and the last bar's
    // E3, G#3, B3 is E. That G#, also the melody's last note, leads up a semitone to the A of the
    // chord the loop returns to.
    const char* const chords[] = {"A3 . . . . . . . | F3 . . . D3 . . . | E3 . . . . . . .",
                                  "C4 . . . . . . . | A3 . . . F3 . . . | G#3 . . . . . . .",
                                  "E4 . . . . . . . | C4 . . . A3 . . . | B3 . . . . . . ."};
    addPads(song, chords, 0.07);
    // Follows the lowest pad voice an octave down, so a change of chord has to be made in both.
    song.tracks.push_back(
        Track{.voice = {.wave = Wave::Triangle, .env = {0.01, 0.6, 0.5, 0.3}, .gain = 0.45},
              .legato = 0.9,
              .pattern = "A2 . . . . . . . | F2 . . . D2 . . . | E2 . . . . . . ."});
    return song;
}

// The same 16 bars of 16 steps as the run song, but at 150 bpm they last 25.6 s. The echo of half
// a beat is two steps, or 0.2 s, closer behind the notes than in the run song.
Song runDuskSong() {
    Song song{.bpm = 150, .beats = 64, .stepsPerBeat = 4, .echoBeats = 0.5, .echoFeedback = 0.35};
    // Dm | Bb | C | A || Dm | Bb | Gm | A || Bb | C | Dm | A || Gm | Bb | A | A
    std::string lead =
        "D5 . . . F5 . A5 . . . F5 . D5 . E5 . | F5 . . . D5 . F5 . Bb5 . . . A5 . F5 . | "
        "G5 . . . E5 . G5 . C6 . . . Bb5 . G5 . | A5 . . . . . . . C#6 . . . E6 . . . | "
        "D6 . . . C6 . A5 . F5 . . . A5 . D6 . | D6 . . . Bb5 . F5 . D5 . F5 . Bb5 . D6 . | "
        "D6 . Bb5 . G5 . Bb5 . D6 . . . G6 . F6 . | E6 . . . . . . . C#6 . A5 . E5 . G5 . | "
        "F5 . . . Bb5 . . . D6 . . . C6 . Bb5 . | C6 . . . G5 . . . E5 . G5 . C6 . E6 . | "
        "F6 . . . E6 . D6 . A5 . . . D6 . F6 . | E6 . . . . . . . . . . . C#6 . . . | "
        "D6 . Bb5 . G5 . D5 . G5 . Bb5 . D6 . G6 . | F6 . . . D6 . Bb5 . F5 . . . Bb5 . . . | "
        "A5 . C#6 . E6 . A6 . G6 . E6 . C#6 . A5 . | E5 . . . . . . . A4 . C#5 . E5 . G5 . |";
    // A saw, darker through its low-pass than the meadow's square: the light is going.
    song.tracks.push_back(Track{.voice = {.wave = Wave::Saw,
                                          .env = {0.004, 0.15, 0.55, 0.06},
                                          .gain = 0.2,
                                          .pan = 0.05,
                                          .vibratoHz = 6,
                                          .vibratoSemitones = 0.15,
                                          .vibratoDelay = 0.1,
                                          .lowpassHz = 2600},
                                .legato = 0.85,
                                .echo = 0.3,
                                .pattern = lead});
    // Doubles the lead an octave down from the same string, so the two stay together when the
    // melody is edited.
    song.tracks.push_back(Track{.voice = {.duty = 0.25,
                                          .env = {0.003, 0.12, 0.5, 0.05},
                                          .gain = 0.08,
                                          .pan = -0.3,
                                          .lowpassHz = 2200},
                                .transpose = -12,
                                .legato = 0.85,
                                .pattern = lead});
    // These chords rise and come back down in eight notes, so each is heard twice in a bar of 16
    // steps. The A chord has C# rather than C, the note that pulls back to D minor, where the loop
    // begins.
    std::vector<std::string> dm{"D4", "A4", "D5", "F5", "A5", "F5", "D5", "A4"},
        bb{"Bb3", "F4", "Bb4", "D5", "F5", "D5", "Bb4", "F4"},
        c{"C4", "G4", "C5", "E5", "G5", "E5", "C5", "G4"},
        a{"A3", "E4", "A4", "C#5", "E5", "C#5", "A4", "E4"},
        gm{"G3", "D4", "G4", "Bb4", "D5", "Bb4", "G4", "D4"};
    // Chord order again has to match the bass roots below: gm in the seventh bar goes with G, and
    // the two closing bars both stay on A.
    song.tracks.push_back(
        Track{.voice = {.duty = 0.5,
                        .env = {0.001, 0.06, 0.25, 0.03},
                        .gain = 0.11,
                        .pan = -0.4,
                        .lowpassHz = 3200},
              .legato = 0.6,
              .echo = 0.15,
              .pattern = arpeggio({dm, bb, c, a, dm, bb, gm, a, bb, c, dm, a, gm, bb, a, a}, 16)});
    song.tracks.push_back(Track{
        .voice = {.wave = Wave::Saw, .env = {0.002, 0.1, 0.7, 0.03}, .gain = 0.3, .lowpassHz = 800},
        .legato = 0.8,
        .pattern = octaveBass(
            {"D", "Bb", "C", "A", "D", "Bb", "G", "A", "Bb", "C", "D", "A", "G", "Bb", "A", "A"})});
    // The boss's beat: the kick doubles ahead of the second snare.
    std::string beat = "k - h - s - h k - k h - s - h - | ";
    // Counting steps from zero, the snares fall on 4 and 12 and the doubled kicks on 7 and 9, on
    // either side of the third beat.
    std::string drums;
    for (int bar = 0; bar < 15; ++bar)
        drums += bar % 4 == 3 ? "k - h - s - h k - k h - s - o - | " : beat;
    // The sixteenth bar, also 16 steps, swaps the usual second half for snares and an open hat
    // that lead back to the top.
    drums += "k - h - s - h - k k s - s s o -";
    song.tracks.push_back(Track{.kit = drumKit(1.0), .pattern = drums});
    return song;
}

// At 128 bpm the 64 beats last exactly 30 s, close to the catalogue's limit of 32 s, which a tempo
// under 120 bpm would pass. The echo comes a whole beat, or four steps, after the note.
Song runDesertSong() {
    Song song{.bpm = 128, .beats = 64, .stepsPerBeat = 4, .echoBeats = 1.0, .echoFeedback = 0.35};
    // E | F | E | Dm || E | F | Am | E || Dm | Am | F | E || Am | Dm | F | E, on E with a
    // raised third (E F G# A B C D): the desert's scale.
    std::string lead =
        "E5 . . . F5 . G#5 . A5 . G#5 . F5 . E5 . | F5 . . . A5 . . . C6 . B5 . A5 . F5 . | "
        "G#5 . . . F5 . E5 . B4 . . . E5 . . . | D5 . F5 . A5 . . . G#5 . F5 . E5 . . . | "
        "B5 . . . A5 . G#5 . F5 . G#5 . A5 . B5 . | C6 . . . B5 . A5 . F5 . . . A5 . C6 . | "
        "E6 . . . C6 . A5 . E5 . . . A5 . C6 . | B5 . . . . . . . G#5 . F5 . E5 . . . | "
        "A5 . . . F5 . D5 . F5 . A5 . D6 . . . | C6 . B5 . A5 . E5 . A5 . . . C6 . . . | "
        "A5 . C6 . F6 . . . E6 . D6 . C6 . A5 . | G#5 . . . . . . . B5 . . . E6 . . . | "
        "E6 . D6 . C6 . B5 . A5 . . . E5 . . . | F5 . A5 . D6 . . . C6 . B5 . A5 . . . | "
        "A5 . . . G#5 . F5 . E5 . F5 . G#5 . A5 . | G#5 . F5 . E5 . . . . . . . B4 . D5 . |";
    // A reedy narrow pulse with a wide, early vibrato, like a pipe in the heat.
    song.tracks.push_back(Track{.voice = {.duty = 0.2,
                                          .env = {0.01, 0.2, 0.65, 0.08},
                                          .gain = 0.24,
                                          .vibratoHz = 5,
                                          .vibratoSemitones = 0.25,
                                          .vibratoDelay = 0.06,
                                          .lowpassHz = 4000},
                                .legato = 0.9,
                                .echo = 0.3,
                                .pattern = lead});
    // Four rising notes each, played four times to the bar. The G# in e is the raised third of the
    // scale, and f starts on F4 here, an octave above the one in the run song, which keeps it
    // close to e.
    std::vector<std::string> e{"E4", "G#4", "B4", "E5"}, f{"F4", "A4", "C5", "F5"},
        dm{"D4", "F4", "A4", "D5"}, am{"A3", "C4", "E4", "A4"};
    // The arpeggio moves in even steps, so the uneven groups of the bass below stand out against
    // it. Its chords and the bass roots follow the same sixteen bars, while the drone keeps to E
    // and B whatever the chord.
    song.tracks.push_back(
        Track{.voice = {.wave = Wave::Triangle,
                        .env = {0.002, 0.08, 0.3, 0.04},
                        .gain = 0.16,
                        .pan = 0.35,
                        .lowpassHz = 3500},
              .legato = 0.7,
              .echo = 0.2,
              .pattern = arpeggio({e, f, e, dm, e, f, am, e, dm, am, f, e, am, dm, f, e}, 16)});
    // A quiet drone an octave over the bass: the root for a bar, then its fifth.
    song.tracks.push_back(Track{
        .voice = {.wave = Wave::Triangle, .env = {0.3, 1.0, 0.8, 0.4}, .gain = 0.12, .pan = -0.25},
        .legato = 1.0,
        .pattern = "E3 . . . . . . . . . . . . . . . | "
                   "B3 . . . . . . . . . . . . . . ."});
    // The long groups of swayBass leave fewer notes to a bar than octaveBass does, six instead of
    // eight.
    song.tracks.push_back(Track{
        .voice = {.duty = 0.5, .env = {0.002, 0.12, 0.6, 0.04}, .gain = 0.32, .lowpassHz = 900},
        .legato = 0.75,
        .pattern = swayBass(
            {"E", "F", "E", "D", "E", "F", "A", "E", "D", "A", "F", "E", "A", "D", "F", "E"})});
    std::string beat = "k - - t s - t - k - t - s - h h | ";
    std::string drums;
    // Every second bar gets an extra tom on step 9, counted from zero, and ends on an open hat, so
    // the beat varies in pairs of bars. The loop stops at fifteen because the sixteenth bar is
    // written out after it.
    for (int bar = 0; bar < 15; ++bar)
        drums += bar % 2 == 1 ? "k - - t s - t - k t t - s - o - | " : beat;
    // Toms take over the second half of the last bar and two snares close it, which marks the
    // return to the start.
    drums += "k - - t s - t - t t t - t t s s";
    song.tracks.push_back(Track{.kit = drumKit(0.8), .pattern = drums});
    return song;
}

// At 76 bpm the 12 beats last about 9.47 s, the longest of the game-over loops and only half a
// second under the catalogue's limit.
Song gameOverDuskSong() {
    Song song{.bpm = 76, .beats = 12, .stepsPerBeat = 2, .echoBeats = 0.75, .echoFeedback = 0.35};
    // Dm | Bb Gm | A
    song.tracks.push_back(
        Track{.voice = {.wave = Wave::Saw,
                        .env = {0.02, 0.5, 0.55, 0.3},
                        .gain = 0.3,
                        .vibratoHz = 4,
                        .vibratoSemitones = 0.2,
                        .vibratoDelay = 0.25,
                        .lowpassHz = 1800},
              .legato = 0.95,
              .echo = 0.35,
              .pattern = "F5 . E5 . D5 . A4 . | Bb4 . . . D5 . Bb4 . | A4 . . . . . C#5 ."});
    // Read downwards, the chords are Dm, then Bb and Gm for half a bar each, then A. The C# in the
    // last one, which the melody also ends on, leads up a semitone to D as the loop starts again.
    const char* const chords[] = {"D3 . . . . . . . | Bb2 . . . G2 . . . | A2 . . . . . . .",
                                  "F3 . . . . . . . | D3 . . . Bb2 . . . | C#3 . . . . . . .",
                                  "A3 . . . . . . . | F3 . . . D3 . . . | E3 . . . . . . ."};
    addPads(song, chords, 0.08);
    // Keeps an octave under the lowest pad voice, down to G1, with a slow attack and a long
    // release that smooth the changes.
    song.tracks.push_back(
        Track{.voice = {.wave = Wave::Triangle, .env = {0.01, 0.6, 0.5, 0.3}, .gain = 0.45},
              .legato = 0.9,
              .pattern = "D2 . . . . . . . | Bb1 . . . G1 . . . | A1 . . . . . . ."});
    return song;
}

// Three bars of eight steps last about 8.57 s at 84 bpm. The drum pattern is a single bar of 3 + 3
// + 2 steps, the grouping swayBass uses, and it fits the 24 steps exactly three times.
Song gameOverDesertSong() {
    Song song{.bpm = 84, .beats = 12, .stepsPerBeat = 2, .echoBeats = 1.0, .echoFeedback = 0.3};
    // Am | Dm F | E
    song.tracks.push_back(Track{.voice = {.duty = 0.2,
                                          .env = {0.01, 0.4, 0.6, 0.25},
                                          .gain = 0.3,
                                          .vibratoHz = 4.5,
                                          .vibratoSemitones = 0.3,
                                          .vibratoDelay = 0.1,
                                          .lowpassHz = 3000},
                                .legato = 0.95,
                                .echo = 0.3,
                                .pattern = "C6 . B5 . A5 . G#5 . | F5 . . . A5 . F5 . | "
                                           "E5 . . . . . . ."});
    // Am, then Dm and F for half a bar each, then E, one chord tone per string. The bass below has
    // the same roots an octave lower, so the two are edited together.
    const char* const chords[] = {"A3 . . . . . . . | D3 . . . F3 . . . | E3 . . . . . . .",
                                  "C4 . . . . . . . | F3 . . . A3 . . . | G#3 . . . . . . .",
                                  "E4 . . . . . . . | A3 . . . C4 . . . | B3 . . . . . . ."};
    addPads(song, chords, 0.07);
    song.tracks.push_back(
        Track{.voice = {.wave = Wave::Triangle, .env = {0.01, 0.6, 0.5, 0.3}, .gain = 0.45},
              .legato = 0.9,
              .pattern = "A2 . . . . . . . | D2 . . . F2 . . . | E2 . . . . . . ."});
    // A slow hand drum keeps the sway going after the run has stopped.
    song.tracks.push_back(Track{.kit = drumKit(0.4), .pattern = "t - - t - - t -"});
    return song;
}

// The catalogue stores each sound as a pointer to a function that takes nothing and returns a
// Signal, so every song needs a wrapper of this shape. The song is built afresh on each call and
// nothing is kept between calls.
Signal menu() {
    return renderLoop(menuSong());
}
Signal run() {
    return renderLoop(runSong());
}
Signal gameOver() {
    return renderLoop(gameOverSong());
}
Signal runDusk() {
    return renderLoop(runDuskSong());
}
Signal runDesert() {
    return renderLoop(runDesertSong());
}
Signal gameOverDusk() {
    return renderLoop(gameOverDuskSong());
}
Signal gameOverDesert() {
    return renderLoop(gameOverDesertSong());
}

}  // namespace sound_gen::music

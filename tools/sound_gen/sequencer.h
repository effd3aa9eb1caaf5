#pragma once
// A tiny tracker for the music. A track's pattern is a line of steps separated by spaces:
//
//   "E5 . G5 . C6 . . . | B5 - G5 -"
//
// a note name starts a note, "." holds the one before for another step, "-" is a step of
// silence, "|" ends a bar. Bar lines are optional, but where a pattern has them every bar must
// be a whole bar long, which catches a dropped or doubled step while writing. A drum track names
// its kit's pieces
// ("k - h - s - h -") instead of notes. A pattern shorter than the song repeats, so a one-bar
// drum beat fills every bar; its length must divide the song's.
//
// The song renders as a seamless loop: whatever rings past the end (a held note, a release,
// the echo) is folded back onto the start, so playing the file on repeat sounds as if the song
// had never stopped.
#include <map>
#include <string>
#include <vector>

#include "tools/sound_gen/signal.h"
#include "tools/sound_gen/tone.h"

namespace sound_gen {

struct Track {
    Tone voice{};         // pitch and gate come from each note
    int transpose = 0;    // semitones, for a layer doubling another track
    double legato = 0.9;  // share of a note's steps that it is held before its release
    double echo = 0;      // share sent to the song's echo
    std::map<std::string, std::vector<Tone>, std::less<>> kit{};  // drum pieces by name
    std::string pattern{};
};

struct Song {
    double bpm = 120;
    int beats = 16;  // the loop's length
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    double echoBeats = 0.75;  // ping-pong echo: delay and how much each repeat keeps (< 1)
    double echoFeedback = 0.35;
    std::vector<Track> tracks{};

    double stepSeconds() const { return 60.0 / bpm / stepsPerBeat; }
    int stepsPerBar() const { return beatsPerBar * stepsPerBeat; }
};

// Stereo. Throws std::invalid_argument naming the track and step of a pattern it cannot read.
Signal renderLoop(const Song& song);

}  // namespace sound_gen

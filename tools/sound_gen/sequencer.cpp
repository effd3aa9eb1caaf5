/*
 * Turns a song's text patterns into one stereo loop. renderLoop checks the song's timing, then
 * sends each track through playTrack, which parses the pattern and adds its tones to a dry bus
 * and, scaled, to an echo bus. addEcho runs last, since it mixes the repeats of the finished echo
 * bus into the dry one, which is the result.
 */
#include "tools/sound_gen/sequencer.h"

#include <sstream>
#include <stdexcept>

namespace sound_gen {
namespace {

struct Steps {
    std::vector<std::string> tokens;
    std::vector<int> bars;  // steps in each bar, when the pattern has bar lines
};

Steps steps(const std::string& pattern) {
    std::istringstream in(pattern);
    Steps out;
    int inBar = 0;
    bool barLines = false;
    for (std::string token; in >> token;) {
        if (token == "|") {
            // A doubled or leading bar line records a bar of 0 steps, which playTrack's length
            // check can then refuse.
            out.bars.push_back(inBar);
            inBar = 0;
            barLines = true;
        } else {
            out.tokens.push_back(token);
            ++inBar;
        }
    }
    // Counts a last bar that has no closing line; a closing line adds no empty bar after it.
    if (barLines && inBar > 0) out.bars.push_back(inBar);
    return out;
}

// Frame where a step starts. Steps land on the nearest frame, so a tempo whose beat is not a
// whole number of frames still loops on an exact frame.
std::size_t stepFrame(const Song& song, int step) {
    // Worked out from the step's index rather than by adding rounded lengths, so errors do not
    // pile up. At 140 bpm and 4 steps per beat a step is 5142.86 frames: step 7 falls on 36000,
    // where seven steps of 5143 would reach 36001.
    return framesFor(step * song.stepSeconds());
}

void playTrack(const Song& song, std::size_t index, Signal& dry, Signal& echo) {
    const Track& track = song.tracks[index];
    Steps parsed = steps(track.pattern);
    const std::vector<std::string>& line = parsed.tokens;
    int total = song.beats * song.stepsPerBeat;
    auto refuse = [&](int step, const std::string& why) {
        throw std::invalid_argument("track " + std::to_string(index + 1) + ", step " +
                                    std::to_string(step + 1) + ": " + why);
    };
    // step tracks the index of the bar's first step, so the error points at where the bad bar
    // begins.
    for (std::size_t bar = 0, step = 0; bar < parsed.bars.size(); step += parsed.bars[bar++])
        if (parsed.bars[bar] != song.stepsPerBar())
            refuse(int(step), "bar " + std::to_string(bar + 1) + " has " +
                                  std::to_string(parsed.bars[bar]) + " steps, not " +
                                  std::to_string(song.stepsPerBar()));
    // The empty test comes first because the remainder would divide by zero. In a 64-step song a
    // 16-step pattern plays four times, while 12 steps are refused.
    if (line.empty() || total % int(line.size()) != 0)
        refuse(0, std::to_string(line.size()) + " steps do not divide the song's " +
                      std::to_string(total));
    int size = int(line.size());
    for (int start = 0; start < total; ++start) {
        const std::string& token = line[std::size_t(start % size)];
        if (token == "." || token == "-") {
            // A "." after "-" is accepted and simply prolongs the silence; only one opening the
            // pattern is refused.
            if (token == "." && start % size == 0) refuse(start, "\".\" holds nothing");
            continue;
        }
        // Counts the dots that follow, stopping at the pattern's end, so a note is never held into
        // the next repeat.
        int held = 1;
        while (start % size + held < size && line[std::size_t(start % size + held)] == ".") ++held;
        std::vector<Tone> tones;
        // Kit pieces keep their own pitch and gate: held, transpose and legato affect notes only.
        if (auto piece = track.kit.find(token); piece != track.kit.end()) {
            tones = piece->second;
        } else if (!track.kit.empty()) {
            refuse(start, "no drum \"" + token + "\" in the kit");
        } else {
            Tone t = track.voice;
            // noteHz knows only the name, so its error is rethrown with the track and step added.
            try {
                t.hz = semitones(noteHz(token), track.transpose);
            } catch (const std::invalid_argument& e) {
                refuse(start, e.what());
            }
            // Two steps of 0.125 s with a legato of 0.9 give a gate of 0.225 s.
            t.gate = held * song.stepSeconds() * track.legato;
            tones.push_back(t);
        }
        std::size_t frame = stepFrame(song, start);
        for (const Tone& t : tones) {
            addTone(dry, frame, t, true);
            if (track.echo > 0) {
                Tone sent = t;
                sent.gain *= track.echo;
                addTone(echo, frame, sent, true);
            }
        }
    }
}

// Repeats of the echo bus, alternating sides; each repeat wraps round the loop like the notes.
// Repeats stop once they are quieter than -60 dB.
void addEcho(const Song& song, const Signal& echo, Signal& out) {
    std::size_t frames = out.frames();
    std::size_t delay = framesFor(song.echoBeats * 60.0 / song.bpm);
    // A delay of 0 would stack every repeat on the note itself.
    if (frames == 0 || delay == 0 || song.echoFeedback <= 0) return;
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) mono[i] = 0.5f * (echo.at(i, 0) + echo.at(i, 1));
    double gain = 1.0;
    // Ends because renderLoop has refused a feedback of 1 or more. At 0.35 six repeats sound; the
    // seventh, about 0.0006, is under the limit.
    for (int repeat = 1; (gain *= song.echoFeedback) > 1e-3; ++repeat) {
        // The remainder also places repeats whose total delay is longer than the loop.
        std::size_t shift = (delay * std::size_t(repeat)) % frames;
        int side = repeat % 2 == 1 ? 1 : 0;  // the first repeat comes from the right
        auto near = float(gain), far = float(gain * 0.3);
        for (std::size_t i = 0, to = shift; i < frames; ++i, to = to + 1 == frames ? 0 : to + 1) {
            // Reads the mono copy, never the output, so a repeat does not echo earlier ones.
            out.at(to, side) += near * mono[i];
            out.at(to, 1 - side) += far * mono[i];
        }
    }
}

}  // namespace

Signal renderLoop(const Song& song) {
    if (song.beats <= 0 || song.stepsPerBeat <= 0 || song.bpm <= 0)
        throw std::invalid_argument("a song needs beats, steps per beat and a tempo");
    if (song.echoFeedback >= 1)
        throw std::invalid_argument("an echo feedback of 1 or more never dies away");
    // Uses the same rounding as the notes, so the loop ends exactly where a next step would start.
    std::size_t frames = stepFrame(song, song.beats * song.stepsPerBeat);
    Signal dry = Signal::silence(2, frames);
    Signal echo = Signal::silence(2, frames);
    for (std::size_t i = 0; i < song.tracks.size(); ++i) playTrack(song, i, dry, echo);
    addEcho(song, echo, dry);
    return dry;
}

}  // namespace sound_gen

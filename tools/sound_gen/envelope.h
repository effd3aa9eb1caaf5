#pragma once
// Attack-decay-sustain-release, in seconds. Attack is linear; decay falls exponentially
// towards the sustain level (sustain 0 makes a struck, percussive voice); the release ends at
// exactly zero with a flat slope, so a note never stops on a step.
namespace sound_gen {

struct Envelope {
    double attack = 0.002;
    double decay = 0.1;  // time constant of the fall after the attack
    double sustain = 0.7;
    double release = 0.05;

    // Level t seconds after the note starts, for a note held `gate` seconds.
    double at(double t, double gate) const;
    double length(double gate) const { return gate + release; }
};

}  // namespace sound_gen

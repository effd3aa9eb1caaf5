#pragma once
// The one filter every voice uses: a state-variable filter in its zero-delay-feedback form,
// which stays stable while its cutoff sweeps every sample (the whoosh and zaps need that).
namespace sound_gen {

class Filter {
public:
    struct Out {
        float low, band, high;
    };
    // Cutoff in Hz (kept below the Nyquist frequency), resonance as Q (0.707 is flat).
    void set(double hz, double q);
    Out process(float in);

private:
    double k_ = 1.414, a1_ = 1, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

}  // namespace sound_gen

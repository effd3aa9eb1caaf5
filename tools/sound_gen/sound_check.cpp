/*
 * Reduces a rendered signal to a handful of numbers, then judges and prints them. The measurement
 * is taken first and handed to both the limit check and the summary line, which read only the
 * channel count from the signal itself, so the two arguments must describe the same sound. The
 * limit check collects its complaints instead of stopping at the first. Nothing is kept between
 * calls.
 */
#include "tools/sound_gen/sound_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sound_gen {
namespace {

// The pattern's conversions must match the argument types, which the template does not check; the
// callers here pass doubles. Text beyond 199 characters is cut.
template <typename... Numbers>
std::string format(const char* pattern, Numbers... numbers) {
    char text[200];
    std::snprintf(text, sizeof text, pattern, numbers...);
    return text;
}

// Largest change from one frame to the next, over the frames [from, to), any channel.
double largestStep(const Signal& s, std::size_t from, std::size_t to) {
    double step = 0;
    // Written as i + 1 < to so that an empty range cannot underflow; fewer than two frames give 0.
    for (std::size_t i = from; i + 1 < to; ++i)
        for (int c = 0; c < s.channels; ++c)
            step = std::max(step, double(std::fabs(s.at(i + 1, c) - s.at(i, c))));
    return step;
}

}  // namespace

Measurement measure(const Signal& s) {
    Measurement m;
    m.seconds = s.seconds();
    double sum = 0;
    float top = 0;
    for (float v : s.samples) {
        if (!std::isfinite(v)) {
            ++m.nonFinite;
            continue;
        }
        top = std::max(top, std::fabs(v));
        sum += double(v) * v;
    }
    m.peakDb = toDb(top);
    // Skipped NaN and infinite samples still count in the divisor, so they weigh as silence. The
    // empty case avoids dividing zero by zero.
    m.rmsDb = s.samples.empty() ? toDb(0) : toDb(std::sqrt(sum / double(s.samples.size())));
    m.loudnessDb = toDb(loudness(s));
    std::size_t frames = s.frames();
    // Below two frames there is no seam, and the edge and seam fields keep their zeros.
    if (frames < 2) return m;
    for (int c = 0; c < s.channels; ++c) {
        m.edge = std::max(
            {m.edge, double(std::fabs(s.at(0, c))), double(std::fabs(s.at(frames - 1, c)))});
        m.seamStep = std::max(m.seamStep, double(std::fabs(s.at(0, c) - s.at(frames - 1, c))));
    }
    // Capping at half the sound keeps frames - window from underflowing and the two ranges from
    // overlapping. The seam's own jump lies in neither range, so it cannot excuse itself.
    std::size_t window = std::min(framesFor(kSeamWindow), frames / 2);
    m.seamNeighbourhood =
        std::max(largestStep(s, 0, window), largestStep(s, frames - window, frames));
    return m;
}

std::vector<std::string> problems(const Signal& s, const Measurement& m, const Limits& limits) {
    std::vector<std::string> out;
    if (s.channels != 1 && s.channels != 2)
        out.push_back(std::to_string(s.channels) + " channels; mono or stereo expected");
    else if (limits.channels != 0 && s.channels != limits.channels)
        out.push_back(std::string(s.channels == 1 ? "mono" : "stereo") + ", expected " +
                      (limits.channels == 1 ? "mono" : "stereo"));
    if (m.nonFinite > 0)
        out.push_back(std::to_string(m.nonFinite) + " samples are NaN or infinite");
    // Both bounds are inclusive. maxSeconds defaults to 0, so limits that leave it unset reject a
    // sound of any positive length.
    if (m.seconds < limits.minSeconds || m.seconds > limits.maxSeconds)
        out.push_back(format("lasts %.3f s", m.seconds) +
                      format(", expected %.2f to %.2f s", limits.minSeconds, limits.maxSeconds));
    // Negating <= rather than testing > makes a NaN loudness fail too.
    if (!(std::fabs(m.loudnessDb - limits.loudnessDb) <= limits.loudnessToleranceDb))
        out.push_back(
            format("loudness %.1f dBFS, expected %.1f dBFS", m.loudnessDb, limits.loudnessDb) +
            format(" within %.1f dB", limits.loudnessToleranceDb));
    if (m.peakDb >= 0)
        out.push_back("clips: a sample reaches full scale");
    else if (m.peakDb > limits.peakCeilingDb)
        out.push_back(format("peaks at %.2f dBFS, above the ceiling of %.1f dBFS", m.peakDb,
                             limits.peakCeilingDb));
    // -60 dBFS: a step smaller than this at the start, the end or the seam is not heard.
    constexpr double kSilentEdge = 1e-3;
    if (limits.loops) {
        // Square waves step hard, so the seam may step as hard as its neighbours, not more.
        if (m.seamStep > 1.5 * m.seamNeighbourhood + kSilentEdge)
            out.push_back(
                format("the loop seam steps by %.4f where its neighbourhood steps by "
                       "at most %.4f: it clicks",
                       m.seamStep, m.seamNeighbourhood));
    } else if (m.edge > kSilentEdge) {
        out.push_back(format("starts or ends at %.4f, not silence: it clicks", m.edge));
    }
    return out;
}

std::string summary(std::string_view path, const Signal& s, const Measurement& m, bool loops) {
    std::string line(path);
    // Pads the path to 29 columns so lines align; from 28 characters up it gets two spaces
    // instead.
    line.resize(std::max<std::size_t>(line.size() + 2, 29), ' ');
    line += s.channels == 1 ? "mono    " : "stereo  ";
    line += format("%7.3f s  loud %6.1f dBFS  peak %6.2f dBFS  rms %6.1f dBFS", m.seconds,
                   m.loudnessDb, m.peakDb, m.rmsDb);
    if (loops) line += format("  seam step %.4f (nearby %.4f)", m.seamStep, m.seamNeighbourhood);
    return line;
}

}  // namespace sound_gen

/*
 * Reduces a list of runs to survival percentiles, coin averages and a count per cause, and prints
 * them as Markdown tables. The printing step builds the summary itself from the runs it is given,
 * so the two cannot disagree. Nothing is kept between calls, and an empty list gives zeros instead
 * of failing.
 */
#include "tools/balance/balance_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace balance {
namespace {

std::string fixed1(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

// Takes its own copy of the values because it sorts them; the caller's order stays as it was.
double percentile(std::vector<double> values, double p) {
    // Must come before the rank is worked out: size() - 1 on an empty list would wrap round to a
    // huge unsigned number.
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 0, so p = 100 lands on the last element. For four values p = 90 gives 0.9 *
    // 3 = 2.7: seven tenths of the way from the third value to the fourth.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * double(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // At the last rank there is no element above, so the last one stands in for it and the
    // interpolation adds nothing.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - double(below));
}

double mean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

Summary summarise(const std::vector<RunResult>& runs) {
    std::vector<double> seconds, coins;
    Summary s;
    for (const RunResult& run : runs) {
        seconds.push_back(run.seconds);
        coins.push_back(run.coins);
        // A cause seen for the first time is created with a count of 0 and then raised to 1.
        ++s.causes[run.cause];
    }
    s.p10 = percentile(seconds, 10);
    s.p25 = percentile(seconds, 25);
    s.median = percentile(seconds, 50);
    s.p75 = percentile(seconds, 75);
    s.p90 = percentile(seconds, 90);
    s.coinsMedian = percentile(coins, 50);
    s.coinsMean = mean(coins);
    return s;
}

void writeTables(std::ostream& out, const std::vector<RunResult>& runs, int scene, double limit) {
    const Summary s = summarise(runs);
    out << "Scene " << scene << ", " << runs.size() << " runs of at most " << fixed1(limit) << " s";
    // The range is read from the first and last run, so it relies on the runs being in seed order;
    // front() and back() need at least one run.
    if (!runs.empty()) out << ", seeds " << runs.front().seed << " to " << runs.back().seed;
    out << "\n\n";
    out << "| survival (s) | p10 | p25 | median | p75 | p90 |\n"
        << "|---|---|---|---|---|---|\n"
        << "| | " << fixed1(s.p10) << " | " << fixed1(s.p25) << " | " << fixed1(s.median) << " | "
        << fixed1(s.p75) << " | " << fixed1(s.p90) << " |\n\n";
    out << "| coins per run | median | mean |\n"
        << "|---|---|---|\n"
        << "| | " << fixed1(s.coinsMedian) << " | " << fixed1(s.coinsMean) << " |\n\n";
    // Most frequent first; a tie by name, so the table reads the same every time.
    std::vector<std::pair<std::string, int>> causes(s.causes.begin(), s.causes.end());
    // The map hands the causes over in name order, and only a stable sort keeps that order among
    // equal counts.
    std::stable_sort(causes.begin(), causes.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    out << "| run ended by | runs |\n|---|---|\n";
    for (const auto& [cause, count] : causes) out << "| " << cause << " | " << count << " |\n";
    const auto outgrew = std::count_if(runs.begin(), runs.end(),
                                       [](const RunResult& r) { return !r.overBuffer.empty(); });
    out << "\n";
    if (outgrew == 0)
        out << "Every pooled kind stayed within its buffer.\n";
    else
        out << "A pool outgrew its buffer in " << outgrew << " runs (see the run lines).\n";
}

}  // namespace balance
